#pragma once
// A window shown modally from another: placed within the screen's available
// area when shown (centred when it fits), its FormShow (what it loads each
// time it opens) run inside the error boundary, and the keyboard in its start
// control.
#include <QDialog>

class QAbstractButton;

namespace gw {

class ModalWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    int ShowModal();
    virtual void FormShow() {}

protected:
    void showEvent(QShowEvent* e) override;

    // The control that has the keyboard as the window opens, on every showing
    // alike; a table starts on the first cell of its first row the user may
    // change. Without one (nullptr) the focus goes where Qt puts it. Shown
    // again, a window would otherwise give the keyboard back to what had it
    // when it closed, the Cancel button say, where typing goes nowhere and
    // Return presses the button.
    virtual QWidget* StartControl() { return nullptr; }

    // Ctrl+Enter (and Ctrl+Return) presses `ok` from anywhere in the window.
    // A cell still being typed in is committed first, as a click on the button
    // would do.
    void SetOkButton(QAbstractButton* ok);

private:
    void FocusStartControl();
};

} // namespace gw
