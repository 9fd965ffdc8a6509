// The wave model: parameter step, ordinates and their rounding to pixel rows.
#include "model/Fale.h"

#include <QTest>

#include <bit>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace symulacja;

namespace {

// Runs `frames` parameter steps from program start.
void uruchom(const Nastawy& n, int frames) {
    TModelFal::odNowa();
    for (int i = 0; i < frames; ++i)
        TModelFal::krok(n);
}

} // namespace

class TestWaveModel : public QObject {
    Q_OBJECT

private slots:
    void firstFrameAtRest() {
        uruchom(Nastawy{0, 0, 0, 0}, 1);
        QCOMPARE(t, 0.31415);
        QCOMPARE(y1p, 71);
        QCOMPARE(y2p, 71);
        QCOMPARE(y12p, 43);
        QCOMPARE(TModelFal::rzedna1(0), 71);
        QCOMPARE(TModelFal::rzedna1(2), 75);
        QCOMPARE(TModelFal::rzedna1(100), 128);
        // The start ordinates are what the formulas give at x = 0.
        QCOMPARE(TModelFal::rzedna2(0), y2p);
        QCOMPARE(TModelFal::rzedna12(0), y12p);
        // The unrounded values lie well away from a half: 71.468 and 42.936.
        QVERIFY(std::abs(100 - 30 * std::cos(0.31415) - 71.468) < 1e-3);
    }

    void parameterStepScalesSliders_data() {
        QTest::addColumn<int>("faza");
        QTest::addColumn<int>("amplituda");
        QTest::addColumn<int>("czestotliwosc");
        QTest::addColumn<int>("kierunek");
        QTest::addColumn<double>("fiExpected");
        QTest::addColumn<double>("a21Expected");
        QTest::addColumn<double>("f21Expected");
        QTest::addColumn<double>("kierExpected");
        QTest::newRow("all left") << 0 << 0 << 0 << 0 << 0.0 << 1.0 << 1.0 << 1.0;
        QTest::newRow("all right") << 10 << 10 << 10 << 1 << 3.1415 << 2.0 << 1.2 << -1.0;
        QTest::newRow("middle") << 5 << 5 << 5 << 0 << 1.57075 << 1.5 << 1.1 << 1.0;
        QTest::newRow("no selection is opposite")
            << 1 << 3 << 7 << -1 << 0.31415 << 1.3 << 1.14 << -1.0;
        QTest::newRow("any other index is opposite")
            << 2 << 9 << 1 << 7 << 0.6283 << 1.9 << 1.02 << -1.0;
        QTest::newRow("most negative index") << 0 << 0 << 0 << INT_MIN << 0.0 << 1.0 << 1.0 << -1.0;
    }
    void parameterStepScalesSliders() {
        QFETCH(int, faza);
        QFETCH(int, amplituda);
        QFETCH(int, czestotliwosc);
        QFETCH(int, kierunek);
        QFETCH(double, fiExpected);
        QFETCH(double, a21Expected);
        QFETCH(double, f21Expected);
        QFETCH(double, kierExpected);
        uruchom(Nastawy{faza, amplituda, czestotliwosc, kierunek}, 1);
        // Nearest doubles to the decimal values: one unit in the last place at most.
        QVERIFY2(std::abs(fi - fiExpected) <= 4e-16 * std::max(1.0, fiExpected),
                 qPrintable(QString::number(fi, 'g', 17)));
        QCOMPARE(a21, a21Expected);
        QCOMPARE(f21, f21Expected);
        QCOMPARE(kier, kierExpected);
        QCOMPARE(k1, 3.0);
        QCOMPARE(k2, 3.0 * f21Expected);
    }

    void timeAdvancesOnlyThroughTheStep() {
        uruchom(Nastawy{0, 0, 0, 0}, 20);
        const double after20 = t;
        // Twenty steps of 0.31415 fall 0.00019 rad short of a full turn.
        QVERIFY(std::abs(after20 - 6.283) < 1e-9);
        QVERIFY(std::abs((2 * M_PI - after20) - 0.000185307) < 1e-6);
        // Changing every setting neither resets nor skips the time phase.
        TModelFal::krok(Nastawy{10, 10, 10, 1});
        QVERIFY(std::abs(t - (after20 + 0.31415)) < 1e-12);
        // Frame n + 20 shows wave 1 almost as frame n did.
        uruchom(Nastawy{0, 0, 0, 0}, 3);
        QList<int> frame3;
        for (int x = 0; x <= 360; x += 2)
            frame3 << TModelFal::rzedna1(x);
        for (int i = 0; i < 20; ++i)
            TModelFal::krok(Nastawy{0, 0, 0, 0});
        int differing = 0;
        for (int x = 0; x <= 360; x += 2)
            differing += TModelFal::rzedna1(x) != frame3[x / 2];
        QVERIFY2(differing <= 3, qPrintable(QString::number(differing)));
    }

    void phaseDifferenceOfPiCancelsTheWaves() {
        TModelFal::odNowa();
        for (int frame = 1; frame <= 40; ++frame) {
            TModelFal::krok(Nastawy{10, 0, 0, 0});
            QCOMPARE(y12p, 100);
            for (int x = 0; x <= 360; x += 2) {
                // fi = 3.1415 is not quite pi: the two waves leave at most 0.003 pixel.
                const long double resztka =
                    (long double)30 *
                    (TModelFal::fala1(TModelFal::faza1(x)) + TModelFal::fala1(TModelFal::faza2(x)));
                QVERIFY(std::abs((double)resztka) < 0.003);
                QCOMPARE(TModelFal::rzedna12(x), 100);
            }
        }
    }

    void equalSettingsGiveBitIdenticalWaves() {
        TModelFal::odNowa();
        for (int frame = 1; frame <= 20; ++frame) {
            TModelFal::krok(Nastawy{0, 0, 0, 0});
            QCOMPARE(y1p, y2p);
            for (int x = 0; x <= 360; x += 2) {
                QCOMPARE(std::bit_cast<quint64>(TModelFal::faza2(x)),
                         std::bit_cast<quint64>(TModelFal::faza1(x)));
                QCOMPARE(TModelFal::rzedna2(x), TModelFal::rzedna1(x));
            }
        }
    }

    void doubleAmplitudeReachesTopAndBottom() {
        TModelFal::odNowa();
        for (int frame = 1; frame <= 20; ++frame) {
            TModelFal::krok(Nastawy{0, 10, 0, 0});
            int lo = INT_MAX, hi = INT_MIN;
            for (int x = 0; x <= 360; x += 2) {
                lo = std::min(lo, TModelFal::rzedna12(x));
                hi = std::max(hi, TModelFal::rzedna12(x));
            }
            QCOMPARE(lo, 10);
            QCOMPARE(hi, 190);
        }
    }

    void oppositeDirectionsMakeAStandingWave_data() {
        QTest::addColumn<int>("faza");
        QTest::newRow("in phase") << 0;
        QTest::newRow("half pi") << 5;
        QTest::newRow("pi") << 10;
    }
    void oppositeDirectionsMakeAStandingWave() {
        QFETCH(int, faza);
        TModelFal::odNowa();
        QList<int> nodes;
        for (int frame = 1; frame <= 40; ++frame) {
            TModelFal::krok(Nastawy{faza, 0, 0, 1});
            for (int x = 0; x <= 360; x += 2) {
                const double przestrzen = std::cos(0.15 * x + fi / 2);
                const double oczekiwana = 100 - 60 * std::cos(t - fi / 2) * przestrzen;
                QVERIFY2(std::abs(TModelFal::rzedna12(x) - oczekiwana) <= 0.5 + 1e-6,
                         qPrintable(u"frame %1 x %2"_s.arg(frame).arg(x)));
                if (std::abs(przestrzen) < 0.03) {
                    if (frame == 1)
                        nodes << x;
                    // A node stays on the zero line in every frame.
                    QVERIFY(std::abs(TModelFal::rzedna12(x) - 100) <= 2);
                }
            }
        }
        QVERIFY(!nodes.isEmpty());
    }

    void directionDecidesWhichWayWave2Travels_data() {
        QTest::addColumn<int>("kierunek");
        QTest::addColumn<int>("przesuniecie"); // sign of the crest's motion in x
        QTest::newRow("same") << 0 << -1;
        QTest::newRow("opposite") << 1 << 1;
        QTest::newRow("none selected") << -1 << 1;
        QTest::newRow("other index") << 3 << 1;
    }
    void directionDecidesWhichWayWave2Travels() {
        QFETCH(int, kierunek);
        QFETCH(int, przesuniecie);
        // A crest of wave 2 moves 2.094 pixels per frame; find it again one frame later within
        // less than a wavelength (41.9 pixels) of where it was.
        auto crest = [](int from, int to) {
            double best = -2;
            int at = from;
            for (int x = from; x <= to; ++x) {
                const double v = TModelFal::fala1(TModelFal::faza2(x));
                if (v > best) {
                    best = v;
                    at = x;
                }
            }
            return at;
        };
        uruchom(Nastawy{0, 0, 0, kierunek}, 5);
        const int before = crest(160, 200);
        TModelFal::krok(Nastawy{0, 0, 0, kierunek});
        const int shift = crest(before - 15, before + 15) - before;
        QVERIFY2(std::abs(shift - przesuniecie * 2) <= 1, qPrintable(QString::number(shift)));
    }

    void frequencyStepShiftsWave2ByTime() {
        uruchom(Nastawy{0, 0, 3, 0}, 100);
        const double tBefore = t;
        const double before = TModelFal::faza2(0);
        TModelFal::krok(Nastawy{0, 0, 4, 0});
        const double after = TModelFal::faza2(0);
        // f21 grows by 0.02, so on top of the time step the phase jumps by 0.02 * t: about
        // 0.0063 rad per frame already run.
        const double jump = (after - before) - 1.08 * 0.31415;
        QVERIFY(std::abs(jump - 0.02 * tBefore) < 1e-9);
        QVERIFY(std::abs(jump - 0.0063 * 100) < 0.01);
    }

    void roundingGoesHalfToEven_data() {
        QTest::addColumn<double>("v");
        QTest::addColumn<int>("r");
        QTest::newRow("92.5") << 92.5 << 92;
        QTest::newRow("107.5") << 107.5 << 108;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("just above a half") << std::nextafter(92.5, 93.0) << 93;
        QTest::newRow("just below a half") << std::nextafter(107.5, 107.0) << 107;
        QTest::newRow("71.468") << 71.468 << 71;
    }
    void roundingGoesHalfToEven() {
        QFETCH(double, v);
        QFETCH(int, r);
        QCOMPARE(TModelFal::R(v), r);
    }

    void roundingTakesTheUnroundedExtendedValue() {
        if (!kExtendedPrecision)
            QSKIP("needs a 64-bit-significand long double");
        // 92.5 plus a quarter of a double ulp: rounding to double first would land on the half
        // and go down to the even 92.
        const Extended v = Extended(92.5) + Extended(std::nextafter(92.5, 93.0) - 92.5) / 4;
        QVERIFY(double(v) == 92.5);
        QCOMPARE(TModelFal::R(v), 93);
    }

    void everySettingStaysInsideThePlot() {
        for (int kierunek = 0; kierunek <= 1; ++kierunek)
            for (int a = 0; a <= 10; ++a)
                for (int f = 0; f <= 10; ++f)
                    for (int p = 0; p <= 10; ++p) {
                        const Nastawy n{p, a, f, kierunek};
                        TModelFal::odNowa();
                        for (int frame = 1; frame <= 20; ++frame) {
                            TModelFal::krok(n);
                            for (int x = 0; x <= 360; x += 2) {
                                const int y1 = TModelFal::rzedna1(x);
                                const int y2 = TModelFal::rzedna2(x);
                                const int y12 = TModelFal::rzedna12(x);
                                if (y1 < 70 || y1 > 130 || y2 < 40 || y2 > 160 || y12 < 10 ||
                                    y12 > 190)
                                    QFAIL(qPrintable(
                                        u"p%1 a%2 f%3 d%4 frame %5 x %6: %7 %8 %9"_s.arg(p)
                                            .arg(a)
                                            .arg(f)
                                            .arg(kierunek)
                                            .arg(frame)
                                            .arg(x)
                                            .arg(y1)
                                            .arg(y2)
                                            .arg(y12)));
                            }
                        }
                    }
    }
};

QTEST_APPLESS_MAIN(TestWaveModel)
#include "tst_wavemodel.moc"
