// The two help dialogs: what they paint, how they close, and what the keyboard does in them.
#include "Unit2.h"
#include "Unit3.h"
#include "gui/qt/QtBackend.h"
#include "gui/qt/QtControls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dialog as a user meets it: the window and the widgets of the controls the tests reach.
struct Dialog {
    std::unique_ptr<TForm> form;
    QDialog* window;
    QAbstractScrollArea* text; // the memo or the rich text
    QWidget* ok;
    QtImage* side;
    QWidget* title;    // in bold blue
    QWidget* freeware; // in red
};
using Opener = Dialog (*)();

Dialog dialogOf(std::unique_ptr<TForm> form, const TControl* text, const TControl* ok,
                const TImage* side, const TControl* title, const TControl* freeware) {
    QDialog* window = QtWidget<QDialog>(form.get());
    return {std::move(form),
            window,
            QtWidget<QAbstractScrollArea>(text),
            QtWidget(ok),
            QtWidget<QtImage>(side),
            QtWidget(title),
            QtWidget(freeware)};
}

Dialog about() {
    auto f = std::make_unique<Tform2>(nullptr);
    const Tform2& c = *f;
    return dialogOf(std::move(f), c.Memo1, c.OKButton, c.Image1, c.StaticText6, c.StaticText8);
}

Dialog description() {
    auto f = std::make_unique<Tform3>(nullptr);
    const Tform3& c = *f;
    return dialogOf(std::move(f), c.RichEdit1, c.OKButton, c.Image2, c.StaticText1, c.StaticText8);
}

// Shows the dialog modelessly; whether it came up active.
bool show(const Dialog& d) {
    d.form->Show();
    return QTest::qWaitForWindowActive(d.window);
}

QString textOf(const Dialog& d) {
    return d.text->property("plainText").toString();
}

// Shows the dialog modally and runs `inside` once it is up and active; returns the modal result.
// Whatever `inside` leaves open is closed with a distinct result, so a dialog that failed to
// close shows up in the result instead of hanging the test.
constexpr TModalResult kStillOpen = 77;

TModalResult runModal(TForm* dialog, const std::function<void()>& inside) {
    QDialog* window = QtWidget<QDialog>(dialog);
    QTimer::singleShot(0, window, [window, inside] {
        QVERIFY(QTest::qWaitForWindowActive(window));
        inside();
        QTimer::singleShot(200, window, [window] {
            if (window->isVisible())
                window->done(kStillOpen);
        });
    });
    return dialog->ShowModal();
}

// How strongly the widget as painted shows the colour over its background (its commonest
// colour): 1 where some pixel has the colour itself, -1 when some pixel is neither the
// background nor a blend of the two, as anti-aliased text of another colour would be.
double ink(QWidget* w, const QColor& colour) {
    const QImage image = w->grab().toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    const auto commonest = [](auto a, auto b) {
        return a.second < b.second;
    };
    const QColor bg = std::max_element(count.begin(), count.end(), commonest)->first;
    const auto offBackground = [&bg](const QColor& c) {
        return std::array{c.red() - bg.red(), c.green() - bg.green(), c.blue() - bg.blue()};
    };
    const auto full = offBackground(colour);
    // The blend's share, read off the channel in which the colour stands out most.
    const auto k = std::max_element(full.begin(), full.end(),
                                    [](int a, int b) { return std::abs(a) < std::abs(b); }) -
                   full.begin();
    double strongest = 0;
    for (const auto& [rgb, n] : count) {
        const auto off = offBackground(QColor::fromRgb(rgb));
        const double share = double(off[k]) / full[k];
        for (std::size_t c = 0; c < 3; ++c)
            if (share < -0.02 || share > 1.02 || std::abs(off[c] - share * full[c]) > 4)
                return -1;
        strongest = std::max(strongest, share);
    }
    return strongest;
}

using Action = std::function<void(const Dialog&)>;

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Action)

namespace {

void addDialogs() {
    QTest::addColumn<Opener>("open");
    QTest::newRow("about") << &about;
    QTest::newRow("description") << &description;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // No menu bar: the window is its client area, and the user can neither resize it nor
    // minimize or maximize it.
    void windowIsFixedAtItsClientSize_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<QSize>("client");
        QTest::newRow("about") << &about << QSize(403, 327);
        QTest::newRow("description") << &description << QSize(432, 329);
    }
    void windowIsFixedAtItsClientSize() {
        QFETCH(Opener, open);
        QFETCH(QSize, client);
        const Dialog d = open();
        QVERIFY(show(d));
        QCOMPARE(QtWidget(d.form->Client())->geometry(), QRect(QPoint(0, 0), client));
        QCOMPARE(d.window->size(), client);
        QCOMPARE(d.window->minimumSize(), client);
        QCOMPARE(d.window->maximumSize(), client);
        QVERIFY(!(d.window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(d.window->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void titleInBoldBlueAndFreewareInRed_data() { addDialogs(); }
    void titleInBoldBlueAndFreewareInRed() {
        QFETCH(Opener, open);
        const Dialog d = open();
        QVERIFY(show(d));
        QVERIFY(d.title->font().bold());
        QVERIFY(ink(d.title, QColor(0, 0, 255)) > 0.98);
        QVERIFY(ink(d.freeware, QColor(255, 0, 0)) > 0.98);
    }

    // Nine lines of terms, none so long that the memo, which has no scroll bars, wraps or hides
    // any.
    void aboutTermsFitWithoutScrollBars() {
        Tform2 f(nullptr);
        f.Show();
        QVERIFY(QTest::qWaitForWindowExposed(QtWidget(&f)));
        const auto* memo = QtWidget<QPlainTextEdit>(f.Memo1);
        QCOMPARE(f.Memo1->Lines().size(), std::size_t(9));
        QCOMPARE(std::size_t(memo->document()->lineCount()), f.Memo1->Lines().size());
        QVERIFY(memo->document()->size().height() <= memo->viewport()->height());
        QVERIFY(!memo->verticalScrollBar()->isVisible());
        QVERIFY(!memo->horizontalScrollBar()->isVisible());
    }

    void sidePictureIsClippedNeverScaled_data() { addDialogs(); }
    void sidePictureIsClippedNeverScaled() {
        QFETCH(Opener, open);
        const Dialog d = open();
        const QImage picture = d.side->Image();
        QCOMPARE(picture.size(), QSize(60, 330));
        const QImage shown = d.side->grab().toImage();
        QCOMPARE(shown.size(), QSize(57, 329));
        for (QPoint p : {QPoint(0, 0), QPoint(56, 0), QPoint(30, 160), QPoint(56, 328)})
            QCOMPARE(shown.pixel(p), picture.pixel(p));
    }

    void closing_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<Action>("action");
        QTest::addColumn<TModalResult>("result");
        const struct {
            const char* name;
            Action action;
            TModalResult result;
        } actions[] = {
            {"Enter right after opening",
             [](const Dialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
             mrOk},
            {"click on OK", [](const Dialog& d) { QTest::mouseClick(d.ok, Qt::LeftButton); }, mrOk},
            {"close box", [](const Dialog& d) { d.window->close(); }, mrCancel},
            {"Escape does not close",
             [](const Dialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
             kStillOpen},
            {"Enter in the text stays there",
             [](const Dialog& d) {
                 d.text->setFocus();
                 QTest::keyClick(d.text, Qt::Key_Return);
                 QTest::keyClick(d.text, Qt::Key_Enter);
             },
             kStillOpen},
        };
        const struct {
            const char* name;
            Opener open;
        } dialogs[] = {{"about", &about}, {"description", &description}};
        for (const auto& d : dialogs)
            for (const auto& a : actions)
                QTest::addRow("%s: %s", d.name, a.name) << d.open << a.action << a.result;
    }
    void closing() {
        QFETCH(Opener, open);
        QFETCH(Action, action);
        QFETCH(TModalResult, result);
        const Dialog d = open();
        QCOMPARE(runModal(d.form.get(), [&] { action(d); }), result);
    }

    void focusOpensOnOkAndTabsBetweenOkAndTextOnly_data() { addDialogs(); }
    void focusOpensOnOkAndTabsBetweenOkAndTextOnly() {
        QFETCH(Opener, open);
        const Dialog d = open();
        QWidget* atOpen = nullptr;
        QList<QWidget*> forward, backward;
        runModal(d.form.get(), [&] {
            atOpen = QApplication::focusWidget();
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                forward << QApplication::focusWidget();
            }
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                backward << QApplication::focusWidget();
            }
        });
        QCOMPARE(atOpen, d.ok);
        QCOMPARE(forward, (QList<QWidget*>{d.text, d.ok, d.text}));
        QCOMPARE(backward, (QList<QWidget*>{d.ok, d.text, d.ok}));
    }

    // What a read-only control does with each key is the layer's to show; this shows that the
    // text of each dialog is such a control, and that what it holds can still be copied whole.
    void textCanBeCopiedNotChanged_data() { addDialogs(); }
    void textCanBeCopiedNotChanged() {
        QFETCH(Opener, open);
        const Dialog d = open();
        QVERIFY(show(d));
        const QString before = textOf(d);
        d.text->setFocus();
        QTest::keyClicks(d.text, u"xyz"_s);
        QTest::keyClick(d.text, Qt::Key_Backspace);
        QTest::keyClick(d.text, Qt::Key_Delete);
        QApplication::clipboard()->setText(u"wklejone"_s);
        QTest::keyClick(d.text, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(d.text, Qt::Key_Return);
        QCOMPARE(textOf(d), before);
        QTest::keyClick(d.text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.text, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), before);
    }

    void clickingTheAddressDoesNothing() {
        Tform2 f(nullptr);
        QWidget* address = QtWidget(f.Label4);
        const TModalResult r = runModal(&f, [&] {
            QTest::mouseClick(address, Qt::LeftButton);
            QTest::mouseDClick(address, Qt::LeftButton);
        });
        QCOMPARE(r, kStillOpen);
        QCOMPARE(address->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(address->font().underline());
    }

    void everyOpeningIsAFreshDialog() {
        auto first = std::make_unique<Tform2>(nullptr);
        auto* firstMemo = QtWidget<QPlainTextEdit>(first->Memo1);
        firstMemo->moveCursor(QTextCursor::End);
        firstMemo->moveCursor(QTextCursor::Up, QTextCursor::KeepAnchor);
        auto second = std::make_unique<Tform2>(nullptr);
        const auto* secondMemo = QtWidget<QPlainTextEdit>(second->Memo1);
        QVERIFY(firstMemo->textCursor().hasSelection());
        QVERIFY(!secondMemo->textCursor().hasSelection());
        QCOMPARE(secondMemo->textCursor().position(), 0);
        QCOMPARE(QtStrings(second->Memo1->Lines()), QtStrings(first->Memo1->Lines()));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
