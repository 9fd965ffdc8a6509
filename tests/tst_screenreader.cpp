// The program as a screen reader reads it: its windows, the sliders with the values their scales
// show, the plot's description as the animation runs, the texts, and Qt's own words in Polish.
#include "Assistive.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "gui/qt/Language.h"
#include "gui/qt/QtBackend.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString description(const TControl* c) {
    return accessible(c)->text(QAccessible::Description);
}

const QString kNotStarted = u"Animacja jeszcze się nie rozpoczęła. Wykres jest pusty."_s;
const QString kAll = u"falę 1 (niebieską), falę 2 (zieloną) i sumę fal 1 i 2 (czerwoną)."_s;

} // namespace

using Slider = TTrackBar* TForm1::*;
Q_DECLARE_METATYPE(Slider)
using Steps = std::function<void(TForm1*)>;
Q_DECLARE_METATYPE(Steps)
// A window of the program, owned by the main window, and the controls of it that matter.
struct Window {
    std::unique_ptr<TForm> form;
    TControl* text = nullptr;
    QList<TControl*> leftOut;
};
using MakeWindow = std::function<Window(TForm1*)>;
Q_DECLARE_METATYPE(MakeWindow)

namespace {

Window mainWindow(TForm1* f) {
    // The main window stays the test's own, so it is not handed over.
    return {nullptr, nullptr, {f->Bevel1, f->Label5}};
}
Window about(TForm1* f) {
    auto* d = new Tform2(f);
    return {std::unique_ptr<TForm>(d), d->Memo1, {d->Image1, d->Bevel1}};
}
Window descriptionDialog(TForm1* f) {
    auto* d = new Tform3(f);
    return {std::unique_ptr<TForm>(d), d->RichEdit1, {d->Image2, d->Bevel1}};
}

} // namespace

class TestScreenReader : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Application->CreateForm(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form1)));
    }
    void cleanup() {
        delete Form1;
        Form1 = nullptr;
    }

    void windows_data() {
        QTest::addColumn<MakeWindow>("make");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("textName");
        QTest::newRow("main") << MakeWindow(mainWindow) << QAccessible::Window << u"Undalis"_s
                              << QString();
        QTest::newRow("about") << MakeWindow(about) << QAccessible::Dialog << u"O programie"_s
                               << u"Warunki korzystania z programu"_s;
        QTest::newRow("description") << MakeWindow(descriptionDialog) << QAccessible::Dialog
                                     << u"Opis programu"_s << u"Opis programu"_s;
    }
    // Each window's role and name, its text's name, and what it leaves out: the pictures and
    // frames drawn for looks, and the "/2" that the mark "π/2" already reads. Nothing else.
    void windows() {
        QFETCH(MakeWindow, make);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, textName);
        const Window w = make(Form1);
        TForm* form = w.form ? w.form.get() : Form1;
        QCOMPARE(accessible(form)->role(), role);
        QCOMPARE(accessible(form)->text(QAccessible::Name), name);
        if (w.text)
            QCOMPARE(accessible(w.text)->text(QAccessible::Name), textName);

        const QList<QObject*> announced = childrenOf(form->Client());
        QList<QWidget*> leftOut;
        for (const TControl* c : w.leftOut)
            leftOut << QtWidget(c);
        // Every widget in the client area, whether a control of the layer's or not.
        const auto widgets =
            QtWidget(form->Client())->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* c : widgets)
            QVERIFY2(
                announced.contains(c) != leftOut.contains(c),
                qPrintable(u"%1 at %2, %3"_s.arg(QString::fromLatin1(c->metaObject()->className()))
                               .arg(c->x())
                               .arg(c->y())));
    }

    void sliders_data() {
        QTest::addColumn<Slider>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        struct Scale {
            Slider slider;
            QString name;
            std::vector<std::pair<int, QString>> values; // position, as read
        };
        const Scale scales[] = {
            {&TForm1::suwak1,
             u"Różnica faz"_s,
             {{0, u"0"_s},
              {1, u"π/10"_s},
              {2, u"π/5"_s},
              {3, u"3π/10"_s},
              {4, u"2π/5"_s},
              {5, u"π/2"_s},
              {6, u"3π/5"_s},
              {7, u"7π/10"_s},
              {8, u"4π/5"_s},
              {9, u"9π/10"_s},
              {10, u"π"_s}}},
            {&TForm1::suwak2,
             u"Stosunek amplitud A2/A1"_s,
             {{0, u"1"_s}, {1, u"1,1"_s}, {3, u"1,3"_s}, {9, u"1,9"_s}, {10, u"2"_s}}},
            {&TForm1::suwak3,
             u"Stosunek częstotliwości f2/f1"_s,
             {{0, u"1"_s},
              {1, u"1,02"_s},
              {3, u"1,06"_s},
              {5, u"1,1"_s},
              {9, u"1,18"_s},
              {10, u"1,2"_s}}},
        };
        for (const Scale& scale : scales)
            for (const auto& [position, value] : scale.values)
                QTest::addRow("%s at %d", qPrintable(scale.name), position)
                    << scale.slider << position << scale.name << value;
    }
    void sliders() {
        QFETCH(Slider, slider);
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TTrackBar* s = Form1->*slider;
        s->SetPosition(position);
        QAccessibleInterface* a = accessible(s);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->role(), QAccessible::Slider);
        // Its value in the words of its scale, and as the position a reader can set.
        QCOMPARE(a->text(QAccessible::Value), value);
        QVERIFY(a->valueInterface());
        QCOMPARE(a->valueInterface()->currentValue().toInt(), position);
    }

    // The labels read as the scales show them, one mark each, in Polish decimals.
    void labels() {
        QStringList names;
        for (QObject* o : childrenOf(Form1->Client()))
            if (accessible(o)->role() == QAccessible::StaticText)
                names << accessible(o)->text(QAccessible::Name).trimmed();
        QCOMPARE(names, (QStringList{u"Różnica faz"_s, u"0"_s, u"π"_s, u"π/2"_s,
                                     u"Stosunek amplitud A2/A1"_s, u"2"_s, u"1"_s,
                                     u"Stosunek częstotliwości f2/f1"_s, u"1"_s, u"1,2"_s,
                                     u"Położenie"_s, u"Wychylenie"_s}));
    }

    void plot_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("expected");
        const Steps none = [](TForm1*) {
        };
        const Steps start = [](TForm1* f) {
            f->Start1Click(nullptr);
        };
        const Steps running = [](TForm1* f) {
            f->Start1Click(nullptr);
            f->Timer1Timer(nullptr);
        };
        const Steps paused = [](TForm1* f) {
            f->Start1Click(nullptr);
            f->Timer1Timer(nullptr);
            f->Stop1Click(nullptr);
        };
        const Steps pausedBeforeFirstFrame = [](TForm1* f) {
            f->Start1Click(nullptr);
            f->Stop1Click(nullptr);
        };
        const QString runs = u"Animacja trwa. Widać "_s;
        const QString stands = u"Animacja wstrzymana. Widać "_s;
        QTest::newRow("before Start") << 4 << none << kNotStarted;
        QTest::newRow("Start, first frame pending")
            << 4 << start << u"Animacja trwa. Wykres jest pusty."_s;
        QTest::newRow("Pauza before the first frame") << 4 << pausedBeforeFirstFrame << kNotStarted;
        QTest::newRow("running, wave 1") << 0 << running << runs + u"falę 1 (niebieską)."_s;
        QTest::newRow("running, wave 2") << 1 << running << runs + u"falę 2 (zieloną)."_s;
        QTest::newRow("running, waves 1 and 2")
            << 2 << running << runs + u"falę 1 (niebieską) i falę 2 (zieloną)."_s;
        QTest::newRow("running, the sum") << 3 << running << runs + u"sumę fal 1 i 2 (czerwoną)."_s;
        QTest::newRow("running, all") << 4 << running << runs + kAll;
        QTest::newRow("paused, wave 2") << 1 << paused << stands + u"falę 2 (zieloną)."_s;
        QTest::newRow("paused, all") << 4 << paused << stands + kAll;
    }
    void plot() {
        QFETCH(int, mode);
        QFETCH(Steps, steps);
        QFETCH(QString, expected);
        Form1->opcje1->SetItemIndex(mode);
        steps(Form1);
        QCOMPARE(accessible(Form1->wykres1)->role(), QAccessible::Graphic);
        QCOMPARE(accessible(Form1->wykres1)->text(QAccessible::Name), u"Wykres fal"_s);
        QCOMPARE(description(Form1->wykres1), expected);
    }

    // A new display mode is described from the frame that shows it, not from the radio group:
    // until then the plot still shows the old curves. Every change is announced, once.
    void plotFollowsTheFrameOnScreen() {
        struct Step {
            const char* what;
            Steps act;
            QString description;
            int announced; // changes announced so far
        };
        const QString runs = u"Animacja trwa. Widać "_s;
        const QString sum = u"sumę fal 1 i 2 (czerwoną)."_s;
        const Steps start = [](TForm1* f) {
            f->Start1Click(nullptr);
        };
        const Steps tick = [](TForm1* f) {
            f->Timer1Timer(nullptr);
        };
        const Steps pause = [](TForm1* f) {
            f->Stop1Click(nullptr);
        };
        const QString stands = u"Animacja wstrzymana. Widać "_s;
        const std::vector<Step> story = {
            {"Start", start, u"Animacja trwa. Wykres jest pusty."_s, 1},
            {"first frame", tick, runs + kAll, 2},
            {"next frame", tick, runs + kAll, 2},
            {"the sum chosen", [](TForm1* f) { f->opcje1->SetItemIndex(3); }, runs + kAll, 2},
            {"Pauza before a frame of the sum", pause, stands + kAll, 3},
            {"Start again", start, runs + kAll, 4},
            {"a frame of the sum", tick, runs + sum, 5},
            {"Pauza", pause, stands + sum, 6},
            {"Pauza again", pause, stands + sum, 6},
        };
        AccessibleEvents events;
        for (const Step& s : story) {
            s.act(Form1);
            QVERIFY2(description(Form1->wykres1) == s.description, s.what);
            if (AccessibleEvents::available())
                QVERIFY2(events.count(QAccessible::DescriptionChanged, Form1->wykres1) ==
                             s.announced,
                         s.what);
        }
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
    }

    // Start, Pauza and a new frame while it runs are announced as a notification under the plot,
    // once the plot has settled: Start and its first frame, a second apart, make one
    // announcement of what the frame shows. What the plot shows at first is not announced.
    void plotAnnouncedOnceSettled() {
        if (!AccessibleEvents::available())
            QSKIP("Qt's private headers are needed to record accessibility events");
        AccessibleEvents events;
        QAccessibleInterface* notice = accessible(Form1->wykres1)->child(0);
        QVERIFY(notice);
        QCOMPARE(notice->role(), QAccessible::Notification);
        QCOMPARE(notice->text(QAccessible::Name), u"Wykres fal"_s);
        QCOMPARE(accessible(Form1->wykres1)->childCount(), 1);
        QObject* o = notice->object();
        const auto shown = [&] {
            return events.count(QAccessible::ObjectShow, o);
        };

        Form1->Start1Click(nullptr);
        Form1->Timer1Timer(nullptr);
        QCOMPARE(shown(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), 1, 10000);
        QCOMPARE(notice->text(QAccessible::Description), u"Animacja trwa. Widać "_s + kAll);
        Form1->Timer1Timer(nullptr);
        Form1->Stop1Click(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(shown(), 2, 10000);
        QCOMPARE(notice->text(QAccessible::Description), u"Animacja wstrzymana. Widać "_s + kAll);
    }

    // Qt's own words, here the About text's context menu, in Polish once the program has asked
    // for Qt's Polish translation (as its main function does).
    void aboutTextMenuInPolish() {
        QVERIFY2(UseQtTranslation(u"pl"_s), "Qt's Polish translation (qt6-translations-l10n)");
        Tform2 dialog(Form1);
        dialog.Show();
        QVERIFY(QTest::qWaitForWindowExposed(QtWidget(&dialog)));
        QWidget* view = QtWidget<QPlainTextEdit>(dialog.Memo1)->viewport();
        const QPoint at = view->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &click);
        // The text control pops its menu up and returns at once.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QStringList words = menuWords(menu);
        menu->close();
        QCOMPARE(words, (QStringList{u"Skopiuj"_s, u"Zaznacz wszystko"_s}));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TestScreenReader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreader.moc"
