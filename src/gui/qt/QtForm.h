// The Qt widgets behind a window: the dialog that is the window and its client area.
#pragma once

#include "gui/Forms.h"

#include <QDialog>
#include <QMenuBar>
#include <QPointer>

// A fixed-size QDialog whose controls live in the client area below its menu bar.
class QtForm : public QDialog {
    Q_OBJECT
public:
    QtForm(TForm& form, QWidget* owner);

    TForm& Form() const { return form_; }
    QWidget* ClientWidget() const { return client_; }
    QMenuBar* Bar() const { return bar_; }

    void SetBar(QMenuBar* bar);
    void Define(const TForm::Props& p);
    void LayOut();

    // Closing without a modal result counts as Cancel.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    TForm& form_;
    QWidget* client_;
    QPointer<QMenuBar> bar_;
};
