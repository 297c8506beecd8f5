#include "MymessageFMX.h"

#include "ui_MymessageFMX.h"

#include "shell/DialogPlacement.h"
#include "shell/TopLevelWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPolygonF>
#include <QQueue>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

QPixmap draw_warning_icon() {
    QPixmap pm(50, 50);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF triangle({{25, 3}, {48, 45}, {2, 45}});
    p.setPen(QPen(QColor(120, 90, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(250, 205, 30));
    p.drawPolygon(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(22.5, 16, 5, 17), 2, 2);
    p.drawEllipse(QPointF(25, 39), 2.8, 2.8);
    return pm;
}

QPixmap draw_stop_icon() {
    QPixmap pm(50, 50);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
        octagon << QPointF(25 + 23 * std::cos(a), 25 + 23 * std::sin(a));
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(200, 20, 30));
    p.drawPolygon(octagon);
    // A raised hand: palm and four fingers, with the thumb to the side.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(17, 24, 16, 14), 4, 4);
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(17 + i * 4.1, 12 + (i == 0 || i == 3 ? 3 : 0), 3.6, 15), 1.8, 1.8);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(30, 25, 9, 4), 2, 2);
    p.save();
    p.translate(33, 29);
    p.rotate(-40);
    p.translate(-33, -29);
    p.drawPath(thumb);
    p.restore();
    return pm;
}

QPixmap draw_question_icon() {
    QPixmap pm(50, 50);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(10, 60, 140), 2));
    p.setBrush(QColor(40, 110, 210));
    p.drawEllipse(QPointF(25, 25), 22, 22);
    QFont f("DejaVu Sans");
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 50, 50), Qt::AlignCenter, "?");
    return pm;
}

QString icon_name(const Ui::TMy* ui) {
    if (ui->ImageWarning->isVisibleTo(ui->ImageWarning->parentWidget()))
        return "warning";
    if (ui->ImageStop->isVisibleTo(ui->ImageStop->parentWidget()))
        return "stop";
    if (ui->ImageQuestion->isVisibleTo(ui->ImageQuestion->parentWidget()))
        return "question";
    return {};
}

} // namespace

TMy::TMy(Mode mode, QWidget* owner) : QDialog(owner), ui(new Ui::TMy), m_mode(mode) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(393, 142);
    ui->ImageWarning->setPixmap(draw_warning_icon());
    ui->ImageStop->setPixmap(draw_stop_icon());
    ui->ImageQuestion->setPixmap(draw_question_icon());
    for (QPushButton* b : {ui->Button1, ui->Button2, ui->Button3}) {
        connect(b, &QPushButton::clicked, this, [this, b] { done(b->property("result").toInt()); });
    }
    // A box belongs to the window that asked: it opens over it (the owner, else the active
    // window), not over the main window when the register window or a dialog asked.
    keep_over_opener(this);
    FormCreate();
}

TMy::~TMy() {
    delete ui;
}

void TMy::FormCreate() {
    ui->ImageStop->hide();
    ui->ImageQuestion->hide();
    ui->ImageStop->move(ui->ImageWarning->pos());
    ui->ImageQuestion->move(ui->ImageWarning->pos());
    ui->TitleLabel->resize(298, 40);
    ui->BodyLabel->resize(283, 70);
    ui->Memo1->setVisible(m_mode != Mode::Line);
    ui->Edit1->setVisible(m_mode == Mode::Line);
}

QColor TMy::TextColor() const {
    return ui->TitleLabel->palette().color(QPalette::WindowText);
}

void TMy::setTextColor(const QColor& color) {
    for (QLabel* l : {ui->TitleLabel, ui->BodyLabel}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, color);
        l->setPalette(pal);
    }
}

void TMy::hide_buttons_and_pictures() {
    for (QWidget* w :
         {static_cast<QWidget*>(ui->Button1), static_cast<QWidget*>(ui->Button2),
          static_cast<QWidget*>(ui->Button3), static_cast<QWidget*>(ui->ImageWarning),
          static_cast<QWidget*>(ui->ImageStop), static_cast<QWidget*>(ui->ImageQuestion)})
        w->hide();
}

void TMy::set_button(int index, const QString& caption, int result) {
    QPushButton* b = index == 1 ? ui->Button1 : index == 2 ? ui->Button2 : ui->Button3;
    b->setText(caption);
    b->setProperty("result", result);
    b->show();
}

int TMy::Mess(const QString& title, const QString& body, int messageType) {
    FMessageType = messageType;
    setWindowTitle(FTitleCaption);
    ui->TitleLabel->setText(title);
    ui->Memo1->setPlainText(body);
    ui->Memo1->show();
    ui->BodyLabel->hide();
    ui->Edit1->hide();
    hide_buttons_and_pictures();

    struct Row {
        const char* b1;
        int r1;
        const char* b2;
        int r2;
        const char* b3;
        int r3;
        QLabel* picture;
        QPushButton* focus;
    };
    const Row rows[] = {
        {nullptr, 0, nullptr, 0, "OK", mrOk, ui->ImageWarning, ui->Button3},
        {nullptr, 0, "Yes", mrYes, "No", mrNo, ui->ImageQuestion, ui->Button2},
        {"Yes", mrYes, "No", mrNo, "Cancel", mrCancel, ui->ImageQuestion, ui->Button1},
        {nullptr, 0, "Yes", mrYes, "No", mrNo, ui->ImageStop, ui->Button2},
        {nullptr, 0, "OK", mrOk, "Cancel", mrCancel, ui->ImageStop, ui->Button2},
        {nullptr, 0, "OK", mrOk, "Cancel", mrCancel, ui->ImageQuestion, ui->Button2},
        {nullptr, 0, "Save", mrSave, "Cancel", mrCancel, ui->ImageQuestion, ui->Button2},
    };
    if (messageType >= 0 && messageType < int(std::size(rows))) {
        const Row& row = rows[messageType];
        if (row.b1)
            set_button(1, row.b1, row.r1);
        if (row.b2)
            set_button(2, row.b2, row.r2);
        set_button(3, row.b3, row.r3);
        row.picture->show();
        row.focus->setFocus();
    }
    return run_modal();
}

int TMy::run_input(const QString& title) {
    // The input boxes show no caption. An empty title would not do: the X11 toolkit puts the
    // application's name in its place. One blank shows as nothing.
    setWindowTitle(input_box_caption);
    ui->TitleLabel->setText(title);
    hide_buttons_and_pictures();
    set_button(2, "Save", mrSave);
    set_button(3, "Cancel", mrCancel);
    ui->ImageQuestion->show();
    if (m_mode == Mode::Line)
        ui->Button3->setFocus();
    return run_modal();
}

QString TMy::edit_text() const {
    return ui->Edit1->text();
}

QStringList TMy::memo_lines() const {
    // Line-list semantics: an empty memo holds no line, a final line break starts none.
    QString text = ui->Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

void TMy::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMy::FormActivate() {
    // A hidden control takes no focus, so the focus then stays where it was.
    QWidget* target = ui->TitleLabel->text() == "Memo" ? static_cast<QWidget*>(ui->Memo1)
                                                       : static_cast<QWidget*>(ui->Edit1);
    if (target->isVisible())
        target->setFocus();
}

void TMy::keyPressEvent(QKeyEvent* event) {
    // No button is a default button: Enter presses the button that has the focus and nothing
    // else, so Enter in the edit keeps the box open with its text.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isVisible())
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMy::reject() {
    done(mrCancel);
}

int TMy::run_modal() {
    ui->TitleLabel->resize(ui->TitleLabel->width(), 37);
    ui->BodyLabel->resize(ui->BodyLabel->width(), 70);
    if (!BoxSeam::armed())
        return exec();

    // Test seam: let the box open and become active, record what it shows, then answer.
    ShownBox record;
    record.kind = m_mode == Mode::Message ? "message" : m_mode == Mode::Line ? "line" : "memo";
    record.messageType = m_mode == Mode::Message ? FMessageType : -1;
    BoxAnswer answer{mrCancel, std::nullopt, true};
    if (const auto queued = BoxSeam::take_answer())
        answer = *queued;
    else
        record.answered = false;

    QPointer<TMy> self(this);
    QTimer::singleShot(0, this, [this, self, record, answer]() mutable {
        QElapsedTimer waited;
        waited.start();
        while (self && !isActiveWindow() && waited.elapsed() < 1000) {
            activateWindow();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (!self)
            return;
        record.caption = windowTitle();
        record.title = ui->TitleLabel->text();
        record.text = m_mode == Mode::Line ? ui->Edit1->text() : ui->Memo1->toPlainText();
        for (QPushButton* b : {ui->Button1, ui->Button2, ui->Button3}) {
            if (b->isVisibleTo(this)) {
                record.buttons << b->text();
                record.results << b->property("result").toInt();
            }
        }
        record.icon = icon_name(ui);
        record.focus = focusWidget() ? focusWidget()->objectName() : QString();
        if (answer.typed) {
            if (m_mode == Mode::Line)
                ui->Edit1->setText(*answer.typed);
            else
                ui->Memo1->setPlainText(*answer.typed);
        }
        record.result = answer.close_box ? int(mrCancel) : answer.result;
        BoxSeam::record(record);
        if (answer.close_box)
            close();
        else
            done(answer.result);
    });
    return exec();
}

void TMy::set_edit_text(const QString& text) {
    ui->Edit1->setText(text);
}

void TMy::hide_edit() {
    ui->Edit1->hide();
}

void TMy::set_memo_text(const QString& text) {
    ui->Memo1->setPlainText(text);
}

void TMy::set_memo_read_only(bool read_only) {
    ui->Memo1->setReadOnly(read_only);
}

int show_message_box(const QString& title, const QString& body, int messageType,
                     const QString& caption, const QString& styleBook) {
    TMy box(TMy::Mode::Message);
    box.set_memo_read_only(true);
    box.hide_edit();
    box.setTitleCaption(caption.isEmpty() ? QApplication::applicationName() : caption);
    if (!styleBook.isEmpty())
        box.setMyStylebook(styleBook);
    return box.Mess(title, body, messageType);
}

int input_line_box(const QString& title, const QString& text, QString& value,
                   const QString& styleBook) {
    TMy box(TMy::Mode::Line);
    box.set_edit_text(text);
    if (!styleBook.isEmpty())
        box.setMyStylebook(styleBook);
    const int result = box.run_input(title);
    if (result == mrSave)
        value = box.edit_text();
    return result;
}

int input_memo_box(const QString& title, const QString& text, QStringList& lines,
                   const QString& styleBook) {
    TMy box(TMy::Mode::Memo);
    box.set_memo_read_only(false);
    box.set_memo_text(text);
    if (!styleBook.isEmpty())
        box.setMyStylebook(styleBook);
    const int result = box.run_input(title);
    if (result == mrSave)
        lines << box.memo_lines();
    return result;
}

void show_toolkit_message(const QString& text) {
    if (BoxSeam::armed()) {
        ShownBox record;
        record.kind = "plain";
        record.caption = QApplication::applicationName();
        record.title = text;
        record.buttons = QStringList{"OK"};
        record.results = QList<int>{mrOk};
        record.answered = BoxSeam::take_answer().has_value();
        record.result = mrOk;
        BoxSeam::record(record);
        return;
    }
    QMessageBox::information(application_main_window(), QApplication::applicationName(), text);
}
