// Developer tool: how long the window goes without answering during a run.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_window_pulse data.qor [seconds [grace]] [--no-pulse] [--no-paint]
//                                                            [--pause-in phase[:n[:delay]]]
//
// Opens the data file in the window and presses Optimize. Meanwhile a timer that fires every 10 ms records each
// gap between two turns of the window's event loop (a gap above half a second is printed as it ends, with the
// status text shown then), and once a second asks for a repaint of the drawing and records how long the paint
// takes to come (as a window the user resizes asks for one). After `seconds`
// (default 120) it presses the pause button and measures how long the button takes to answer and how long the
// run takes to come back; after `grace` more seconds (default 600) it reports without waiting further. Prints
// the longest gaps, then the totals. Boxes that a run raises are answered with OK and printed. --no-pulse
// takes the solver's pulse away from the window, as the window was before it had one (for comparison);
// --no-paint asks for no repaints, so that the gaps are the run's own and not the drawing's (in software
// OpenGL one paint of a large ground structure takes seconds by itself).
//
// --pause-in presses the pause button inside a phase of the run instead of at a time: `programme` (the first
// call's programme of the ground structure), `search` (a search for a better topology, from its start: the
// bounds of its retries, then the candidate loop), `geometry` (a geometry pass of the run loop) or `cleanup`
// (what follows that pass: the clean-up and simplification of the truss, until the next step). It is pressed
// the n-th time (default 1) the run enters the phase, `delay` seconds after it entered (default 0: at once,
// from inside the run, as a press the run sees at its very next chance), provided the run is still in it.
// Given more than once, the pauses are pressed in turn: after each, Optimize is pressed again and the run goes
// on (n then counts from there).

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kelo/view/GLWidget.h"
#include "truss/FemQor.h"
#include "truss/Numerical.h"
#include "truss/Optimization.h"
#include "truss/OptimizationCompliance.h"
#include "ui/FormMain.h"
#include "ui/Texts.h"

namespace {

struct Gap {
    double seconds;
    double at;   // end of the gap, seconds since the run started
    std::string status;
};

// Counts the paints of the drawing.
// Measures how long an asked-for repaint of the drawing takes to come.
class PaintCounter : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double askedAt = -1, longest = 0, longestAt = 0;
    long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const double now = clock->nsecsElapsed() * 1e-9;
            if (askedAt >= 0 && now - askedAt > longest) {
                longest = now - askedAt;
                longestAt = now;
            }
            askedAt = -1;
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The optimization of the window, telling the phases of its run as it enters them.
class PhaseWatch : public kelo::OptimizationCompliance {
public:
    std::function<void(const char*)> entered;   // the phase entered ("" none of those told)

    using OptimizationCompliance::OptimizationCompliance;
    void optimizeTopology() override {
        if (!firstProgramme_) return OptimizationCompliance::optimizeTopology();
        enter("programme");
        OptimizationCompliance::optimizeTopology();
        enter("");
    }
    void prepareRetryBounds() override {
        enter("search");
        OptimizationCompliance::prepareRetryBounds();
    }
    void optimizeGeometry(bool all, bool last) override {
        // The run loop's pass shows its progress; a pass inside the candidate loop does not.
        const bool runLoop = !all && !last && geometryStatusShown_;
        if (runLoop) enter("geometry");
        OptimizationCompliance::optimizeGeometry(all, last);
        if (runLoop) enter("cleanup");
    }

private:
    void enter(const char* phase) {
        if (entered) entered(phase);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s data.qor [seconds [width height]]\n", argv[0]);
        return 2;
    }
    const std::string data = argv[1];
    std::vector<std::string> numbers;
    bool noPulse = false, noPaint = false;
    struct PauseIn {
        std::string phase;
        int occurrence = 1;
        double delay = 0.0;
    };
    std::vector<PauseIn> pausesIn;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-pulse") {
            noPulse = true;
        } else if (a == "--no-paint") {
            noPaint = true;
        } else if (a == "--pause-in" && i + 1 < argc) {
            const std::string request = argv[++i];
            PauseIn in;
            const std::size_t first = request.find(':');
            in.phase = request.substr(0, first);
            if (first != std::string::npos) {
                const std::size_t second = request.find(':', first + 1);
                in.occurrence = std::atoi(request.substr(first + 1, second - first - 1).c_str());
                if (second != std::string::npos) in.delay = std::atof(request.substr(second + 1).c_str());
            }
            pausesIn.push_back(in);
        } else {
            numbers.push_back(a);
        }
    }
    const double pauseAfter = !pausesIn.empty() ? -1.0 : numbers.size() > 0 ? std::atof(numbers[0].c_str()) : 120.0;
    const double grace = numbers.size() > 1 ? std::atof(numbers[1].c_str()) : 600.0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    kelo::GLWidget::setDefaultFormat();
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TFormMain window;
    window.FormCreate();
    window.show();
    window.OpenFile(data);
    if (window.fem_ == nullptr || window.fem_->dataError_) {
        std::fprintf(stderr, "cannot open %s\n", data.c_str());
        return 1;
    }

    {
        // The window shows the opened model before Optimize is pressed, as it does for a user; then what one
        // paint of it costs, the run apart.
        QElapsedTimer paint;
        paint.start();
        while (!window.glWidget_->isVisible() || !window.glWidget_->windowHandle() ||
               !window.glWidget_->windowHandle()->isExposed()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            if (paint.elapsed() > 30000) break;
        }
        QApplication::processEvents();
        paint.start();
        window.glWidget_->repaint();
        std::printf("one paint of the model as opened: %.3f s\n", paint.nsecsElapsed() * 1e-9);
    }
    QElapsedTimer clock;
    PaintCounter counter;
    counter.clock = &clock;
    window.glWidget_->installEventFilter(&counter);
    if (noPulse) {
        // The optimizer's own hook runs first in a run: from then on the solver has no pulse to give.
        auto hook = kelo::Optimization::hooks_.operatingSystem;
        kelo::Optimization::hooks_.operatingSystem = [hook](kelo::Optimization& o) {
            kelo::Numerical::pulse_ = nullptr;
            if (hook) hook(o);
        };
    }
    std::vector<Gap> gaps;
    double last = 0, lastAsked = 0;
    double pauseAt = -1, answeredAt = -1, returnedAt = -1;

    // A run that does not come back in time is reported as it stands.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    auto pressPause = [&](const char* where) {
        if (returnedAt >= 0 || pauseAt >= 0) return;
        pauseAt = clock.nsecsElapsed() * 1e-9;
        window.ToolButtonOptimize->click();
        answeredAt = clock.nsecsElapsed() * 1e-9;
        std::printf("pause pressed at %.2f s%s: the button answered in %.3f s (reads \"%s\")\n", pauseAt, where,
                    answeredAt - pauseAt, ui::latin1(window.ToolButtonOptimize->toolTip()).c_str());
        giveUp.start(static_cast<int>(grace * 1000));
    };

    // The phase the run is in, when it entered it, and how often it entered the phase of the pause asked for
    // next since the run went on after the pause before.
    std::string phase;
    double phaseAt = 0.0;
    int phaseEntries = 0;
    std::size_t nextPause = 0;
    std::string pressedIn;
    delete window.optimization_;
    auto* watch = new PhaseWatch(window.fem_);
    window.optimization_ = watch;
    watch->entered = [&](const char* entered) {
        phase = entered;
        phaseAt = clock.nsecsElapsed() * 1e-9;
        if (!phase.empty()) std::printf("  %8.2f s  the run enters: %s\n", phaseAt, entered);
        if (nextPause >= pausesIn.size()) return;
        const PauseIn& in = pausesIn[nextPause];
        if (phase != in.phase || ++phaseEntries != in.occurrence) return;
        if (in.delay <= 0.0) {
            pressedIn = " in " + phase + " (at its start)";
            pressPause(pressedIn.c_str());
        }
    };

    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() * 1e-9;
        if (nextPause < pausesIn.size() && phase == pausesIn[nextPause].phase &&
            phaseEntries == pausesIn[nextPause].occurrence && now - phaseAt >= pausesIn[nextPause].delay &&
            pauseAt < 0) {
            char where[100];
            std::snprintf(where, sizeof where, " in %s (%.2f s after its start)", phase.c_str(), now - phaseAt);
            pressedIn = where;
            pressPause(where);
        }
        gaps.push_back({now - last, now, window.information_});
        if (now - last > 0.5) std::printf("gap %8.3f s ending at %8.2f s: %s\n", now - last, now, window.information_.c_str());
        last = now;
        if (!noPaint && counter.askedAt < 0 && now - lastAsked >= 1.0) {
            lastAsked = now;
            counter.askedAt = now;
            window.glWidget_->update();
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box: %s\n", ui::latin1(box->text()).c_str());
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        }
    });
    QTimer pause;
    pause.setSingleShot(true);
    QObject::connect(&pause, &QTimer::timeout, [&] { pressPause(""); });
    auto report = [&] {
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.seconds > b.seconds; });
        std::printf("run returned at %.2f s (-1: not yet); %zu event-loop turns, %ld paints\n", returnedAt,
                    gaps.size(), counter.paints);
        if (pauseAt >= 0 && returnedAt >= 0)
            std::printf("pause to return: %.2f s (pressed%s)\n", returnedAt - pauseAt, pressedIn.c_str());
        std::printf("longest wait for an asked-for repaint: %.3f s (ending at %.2f s)\n", counter.longest,
                    counter.longestAt);
        std::printf("longest gaps between event-loop turns:\n");
        for (std::size_t i = 0; i < gaps.size() && i < 12; ++i)
            std::printf("  %8.3f s  ending at %8.2f s  status: %s\n", gaps[i].seconds, gaps[i].at,
                        gaps[i].status.c_str());
        if (window.fem_ != nullptr)
            std::printf("stored states: %d, trace: %s\n", window.fem_->iterationsStored_, window.trace_.c_str());
    };
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        std::printf("the run had not come back %.0f s after the pause\n", grace);
        report();
        std::_Exit(0);
    });
    // Optimize; after a pause asked for in a phase, the figures of that pause, and Optimize again while more
    // pauses are asked for, as a user goes on with a run.
    std::function<void()> optimize = [&] {
        tick.start();
        if (pauseAfter > 0) pause.start(static_cast<int>(pauseAfter * 1000));
        window.MenuOptimizeClick();
        returnedAt = clock.nsecsElapsed() * 1e-9;
        giveUp.stop();
        if (pauseAt >= 0 && nextPause + 1 < pausesIn.size() && !window.fem_->finished_) {
            std::printf("pause to return: %.2f s (pressed%s); the window reads \"%s\", %d states stored\n",
                        returnedAt - pauseAt, pressedIn.c_str(), window.information_.c_str(),
                        window.fem_->iterationsStored_);
            ++nextPause;
            phaseEntries = 0;
            pauseAt = answeredAt = returnedAt = -1;
            pressedIn.clear();
            std::printf("  %8.2f s  Optimize pressed again\n", clock.nsecsElapsed() * 1e-9);
            QTimer::singleShot(0, optimize);
            return;
        }
        tick.stop();
        // Reported here and left at once: closing the window would ask whether the results may be lost.
        report();
        std::fflush(stdout);
        std::_Exit(0);
    };
    QTimer::singleShot(0, [&] {
        clock.start();
        optimize();
    });
    QApplication::exec();
    report();
    return 0;
}
