-- The check register a new data folder starts with: one row per printed check. ID is assigned by
-- the database and only grows, so the newest checks sort first by ID; the rest is text exactly
-- as the program writes it.
CREATE TABLE Checks (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT,
    Amount TEXT,
    CheckDate TEXT,
    CheckNumber TEXT,
    Memo TEXT,
    Account TEXT
);
