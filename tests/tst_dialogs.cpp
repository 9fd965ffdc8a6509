// The two help dialogs: what the About box shows, and how both close and take the keyboard.
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum Kind { About, Description };

std::unique_ptr<TForm> make(Kind k) {
    if (k == About)
        return std::make_unique<Tform2>(nullptr);
    return std::make_unique<Tform3>(nullptr);
}

QWidget* textOf(TForm* f) {
    if (auto* a = dynamic_cast<Tform2*>(f))
        return a->Memo1;
    return static_cast<Tform3*>(f)->RichEdit1;
}

QWidget* okOf(TForm* f) {
    if (auto* a = dynamic_cast<Tform2*>(f))
        return a->OKButton;
    return static_cast<Tform3*>(f)->OKButton;
}

// Shows the dialog modally and runs `inside` once it is up and active; returns the modal result.
// Whatever `inside` leaves open is closed with a distinct result, so a dialog that failed to
// close shows up in the result instead of hanging the test.
constexpr TModalResult kStillOpen = 77;

TModalResult runModal(TForm* dialog, const std::function<void()>& inside) {
    QTimer::singleShot(0, dialog, [dialog, inside] {
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        inside();
        QTimer::singleShot(200, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->done(kStillOpen);
        });
    });
    return dialog->ShowModal();
}

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

void addKinds() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("about") << About;
    QTest::newRow("description") << Description;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void aboutShowsItsControls() {
        Tform2 f(nullptr);
        QCOMPARE(f.Caption(), u"O programie"_s);
        QCOMPARE(f.Client()->size(), QSize(403, 327));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));

        QCOMPARE(f.Label2->Caption(), u"Orbelan"_s);
        QCOMPARE(f.Label3->Caption(), u"Talmerix"_s);
        QCOMPARE(f.StaticText6->Caption(), u"Undalis "_s);
        QCOMPARE(f.StaticText8->Caption(), u"Freeware"_s);
        QCOMPARE(f.Label4->Caption(), kStronaAutora);
        QVERIFY(kStronaAutora.contains(u"example."_s));
        QCOMPARE(f.Label4->toolTip(), u"Połącz się ze stroną internetową"_s);
        QVERIFY(f.Label4->font().underline());
        QCOMPARE(f.OKButton->Caption(), u"OK"_s);
        QVERIFY(f.OKButton->Default());
        QCOMPARE(f.OKButton->ModalResult(), mrOk);
        QCOMPARE(f.Bevel1->Shape(), bsBottomLine);

        // The title in bold blue, the freeware mark in red.
        QVERIFY(f.StaticText6->font().bold());
        QCOMPARE(f.StaticText6->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QCOMPARE(f.StaticText8->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        // Nine lines of terms, none so long that the memo, which has no scroll bars, wraps or
        // hides any.
        QCOMPARE(f.Memo1->Lines().size(), 9);
        QVERIFY(f.Memo1->Lines().first().contains(u"Undalis"_s));
        QVERIFY(f.Memo1->isReadOnly());
        QCOMPARE(f.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(f.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.Memo1->document()->lineCount(), 9);
        QVERIFY(f.Memo1->document()->size().height() <= f.Memo1->viewport()->height());
    }

    void sidePictureIsClippedNeverScaled_data() { addKinds(); }
    void sidePictureIsClippedNeverScaled() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        TImage* image = kind == About ? static_cast<Tform2*>(f.get())->Image1
                                      : static_cast<Tform3*>(f.get())->Image2;
        QCOMPARE(image->geometry(), QRect(0, 0, 57, 329));
        const QImage picture = image->Picture().Image();
        QCOMPARE(picture.size(), QSize(60, 330));
        const QImage shown = image->grab().toImage();
        QCOMPARE(shown.size(), QSize(57, 329));
        for (QPoint p : {QPoint(0, 0), QPoint(56, 0), QPoint(30, 160), QPoint(56, 328)})
            QCOMPARE(shown.pixel(p), picture.pixel(p));
    }

    void enterRightAfterOpeningCloses_data() { addKinds(); }
    void enterRightAfterOpeningCloses() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        QWidget* focusAtOpen = nullptr;
        const TModalResult r = runModal(f.get(), [&] {
            focusAtOpen = QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QCOMPARE(focusAtOpen, okOf(f.get()));
        QCOMPARE(r, mrOk);
    }

    void enterInTheTextStaysThere_data() { addKinds(); }
    void enterInTheTextStaysThere() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        QWidget* text = textOf(f.get());
        const QString before = text->property("plainText").toString();
        const TModalResult r = runModal(f.get(), [&] {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_Return);
            QTest::keyClick(text, Qt::Key_Enter);
        });
        QCOMPARE(r, kStillOpen);
        QCOMPARE(text->property("plainText").toString(), before);
    }

    void escapeDoesNotClose_data() { addKinds(); }
    void escapeDoesNotClose() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        const TModalResult r =
            runModal(f.get(), [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        QCOMPARE(r, kStillOpen);
    }

    void closeBoxCancels_data() { addKinds(); }
    void closeBoxCancels() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        QCOMPARE(runModal(f.get(), [&] { f->close(); }), mrCancel);
    }

    void clickOnOkCloses_data() { addKinds(); }
    void clickOnOkCloses() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        QCOMPARE(runModal(f.get(), [&] { QTest::mouseClick(okOf(f.get()), Qt::LeftButton); }),
                 mrOk);
    }

    void tabMovesBetweenOkAndTextOnly_data() { addKinds(); }
    void tabMovesBetweenOkAndTextOnly() {
        QFETCH(Kind, kind);
        auto f = make(kind);
        QList<QWidget*> forward, backward;
        runModal(f.get(), [&] {
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                forward << QApplication::focusWidget();
            }
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
                backward << QApplication::focusWidget();
            }
        });
        QWidget* ok = okOf(f.get());
        QWidget* text = textOf(f.get());
        QCOMPARE(forward, (QList<QWidget*>{text, ok, text}));
        QCOMPARE(backward, (QList<QWidget*>{ok, text, ok}));
    }

    void aboutTermsCanBeCopiedNotEdited() {
        Tform2 f(nullptr);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        const QStringList before = f.Memo1->Lines();
        f.Memo1->setFocus();
        QTest::keyClicks(f.Memo1, u"xyz"_s);
        QTest::keyClick(f.Memo1, Qt::Key_Delete);
        QTest::keyClick(f.Memo1, Qt::Key_Backspace);
        QApplication::clipboard()->setText(u"wklejone"_s);
        QTest::keyClick(f.Memo1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.Memo1->Lines(), before);
        QTest::keyClick(f.Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f.Memo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text().split(u'\n').first(), before.first());
    }

    void clickingTheAddressDoesNothing() {
        Tform2 f(nullptr);
        const TModalResult r = runModal(&f, [&] {
            QTest::mouseClick(f.Label4, Qt::LeftButton);
            QTest::mouseDClick(f.Label4, Qt::LeftButton);
        });
        QCOMPARE(r, kStillOpen);
        QCOMPARE(f.Label4->cursor().shape(), Qt::ArrowCursor);
    }

    void everyOpeningIsAFreshDialog() {
        auto first = std::make_unique<Tform2>(nullptr);
        first->Memo1->moveCursor(QTextCursor::End);
        first->Memo1->moveCursor(QTextCursor::Up, QTextCursor::KeepAnchor);
        auto second = std::make_unique<Tform2>(nullptr);
        QVERIFY(first->Memo1->textCursor().hasSelection());
        QVERIFY(!second->Memo1->textCursor().hasSelection());
        QCOMPARE(second->Memo1->textCursor().position(), 0);
        QCOMPARE(second->Memo1->Lines(), first->Memo1->Lines());
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
