// A small program whose copies the version-block tests read.
int main() {
    return 0;
}
