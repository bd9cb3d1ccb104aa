/*
 * Shows the engine's messages as Qt message boxes. The kind picks the icon and caption, and the
 * button set maps to Qt buttons. Qt's answer maps back to a MessageAnswer, and a box closed
 * without a button gives the answer that does nothing. Modal boxes block in exec(), while
 * transient boxes are non-modal and close on a timer. Both kinds choose their parent the same way
 * and stay above any window that stays on top. Pauses run a local event loop, so the interface
 * keeps working while the engine waits.
 */
#include "platform/qt/gui_message_sink.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "platform/qt/qt_text.h"

namespace korva::qt {

namespace {

QMessageBox::Icon iconFor(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return QMessageBox::Critical;
        case MessageKind::Warning: return QMessageBox::Warning;
        case MessageKind::Information: return QMessageBox::Information;
        case MessageKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only for a value outside the enum; the same holds for the fallbacks of the two
    // functions below.
    return QMessageBox::Information;
}

QString captionFor(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error: return QStringLiteral("Error");
        case MessageKind::Warning: return QStringLiteral("Warning");
        case MessageKind::Information: return QStringLiteral("Information");
        case MessageKind::Confirmation: return QStringLiteral("Confirm");
    }
    return QString();
}

QMessageBox::StandardButtons buttonsFor(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Closing a box with Escape or its title bar must give the answer that does nothing.
MessageAnswer escapeAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
        case MessageButtons::YesNo: return MessageAnswer::No;
    }
    return MessageAnswer::Cancel;
}

// A box raised while a stay-on-top window is up (the start-up splash) must not end up hidden behind it.
void keepAboveStayOnTopWindows(QMessageBox& box) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &box && window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint)) {
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            return;
        }
    }
}

}  // namespace

QWidget* GuiMessageSink::boxParent() const {
    // A parent given to the sink comes first; otherwise the active window is used.
    if (parent_) return parent_.data();
    // A splash screen goes away soon and would take a box it owns with it.
    QWidget* active = QApplication::activeWindow();
    // With no active window, or a splash screen as the active one, the box has no parent and
    // becomes a top-level window of its own.
    return active && active->windowType() == Qt::SplashScreen ? nullptr : active;
}

MessageAnswer GuiMessageSink::show(MessageKind kind, std::string_view text, MessageButtons buttons) {
    QMessageBox box(iconFor(kind), captionFor(kind), messageText(text), buttonsFor(buttons), boxParent());
    // A Yes/No box has no Cancel button, so Escape is set to give No.
    if (buttons == MessageButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    keepAboveStayOnTopWindows(box);
    switch (box.exec()) {
        case QMessageBox::Ok: return MessageAnswer::Ok;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        // Any other result, such as a box closed from its title bar, counts as the answer that
        // does nothing.
        default: return escapeAnswer(buttons);
    }
}

void GuiMessageSink::showTransient(std::string_view text, int ticks) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Information"), messageText(text),
                                QMessageBox::Ok, boxParent());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    keepAboveStayOnTopWindows(*box);
    box->show();
    // Negative ticks count as zero, so the box closes on the next pass of the event loop. The box
    // is the timer's context, so a box the user already closed (and deleted) ends the timer with
    // it.
    QTimer::singleShot(std::max(ticks, 0) * kTickMilliseconds, box, &QWidget::close);
}

void GuiMessageSink::pauseTicks(int ticks) { waitProcessingEvents(ticks * kTickMilliseconds); }

void waitProcessingEvents(int milliseconds) {
    if (milliseconds <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    // A nested loop runs until the timer quits it, so input and queued calls are handled during
    // the wait; a zero or negative wait only handles the events already pending.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace korva::qt
