// trevik-bench-window: one run through the window on Qt's offscreen platform, timed from "開始" to "完了しました。".
//
// Usage: trevik-bench-window [--sort] [--all] [--cancel-after MS] TARGET/ BASE
//
// Fills the fields (sub-folders on, the .txt list, or all three with --all),
// presses comStart and waits for the completion message, which it closes.
// Prints one line: the run's seconds, from the press to the moment the
// message box is shown; the longest gap in milliseconds between two turns of
// the event loop during the run, the last one ending as the box is shown;
// the number of turns; and the milliseconds from the box's showing to its
// own first turn. A zero-interval timer fires once per turn of the
// loop, so the gap between two of its shots is the time the window could not
// react. Exit status 1 when the run ended with any other message.
//
// With --cancel-after MS, "中止" is pressed MS milliseconds after "開始",
// at the window's first turn from then on, as a user's click waits for it;
// the line printed then is the milliseconds from that moment to the run's
// return to "終了", and how late the turn took the press. Exit status 3 when
// the run had completed before the press, 1 when it ended otherwise than
// cancelled.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <optional>
#include <string_view>

#include "platform/code_page.h"
#include "window/qt/frm_main.h"
#include "run/words.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Arguments {
  bool sort = false;
  bool all = false;
  std::optional<int> cancelAfterMs;
  std::string target;
  std::string base;
};

bool Parse(int argc, char** argv, Arguments& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sort") out.sort = true;
    else if (arg == "--all") out.all = true;
    else if (arg == "--cancel-after" && i + 1 < argc) out.cancelAfterMs = std::atoi(argv[++i]);
    else if (out.target.empty()) out.target = arg;
    else if (out.base.empty()) out.base = arg;
    else return false;
  }
  return !out.target.empty() && !out.base.empty();
}

template <typename T>
T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromUtf8(name));
  if (control == nullptr) {
    std::fprintf(stderr, "trevik-bench-window: no control %s\n", name);
    std::exit(1);
  }
  return control;
}

void Check(QWidget& window, const char* name, bool on) {
  Control<QCheckBox>(window, name)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Notes when a message box is shown.
class BoxShown : public QObject {
public:
  std::optional<std::chrono::steady_clock::time_point> at;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !at && qobject_cast<QMessageBox*>(watched) != nullptr)
      at = std::chrono::steady_clock::now();
    return QObject::eventFilter(watched, event);
  }
};

// Notes the first paint event of the window it watches.
class FirstPaint : public QObject {
public:
  bool seen = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen = true;
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!Parse(argc, argv, args)) {
    std::fprintf(stderr, "Usage: trevik-bench-window [--sort] [--all] [--cancel-after MS] TARGET/ BASE\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!trevik::platform::UseUserLocale()) {
    std::fprintf(stderr, "trevik-bench-window: out of memory while taking the locale\n");
    return 1;
  }
  QApplication app(argc, argv);
  trevik::window::qt::FrmMain window(trevik::window::qt::FrmMainOptions{});
  window.Load();

  // The two folder fields as the folder picker fills them: the names' bytes.
  window.SetText(trevik::window::TextBox::txtTarget, args.target);
  window.SetText(trevik::window::TextBox::txtSavePath, args.base);
  Control<QLineEdit>(window, "txtAddText")->setText(QString());
  Control<QLineEdit>(window, "txtType")->setText(QStringLiteral("*.*"));
  Check(window, "chkFoldaList", false);
  Check(window, "chkSubFolda", true);
  Check(window, "chkFile", false);
  Check(window, "chkSoat", args.sort);
  Check(window, "chkChangeMark", false);
  Check(window, "chkCreateFile(0)", args.all);
  Check(window, "chkCreateFile(1)", args.all);
  Check(window, "chkCreateFile(2)", true);

  const QString completed = QString::fromUtf8(trevik::run::kMsgCompleted.data(),
                                              static_cast<qsizetype>(trevik::run::kMsgCompleted.size()));
  bool running = false;
  bool succeeded = false;
  Clock::time_point started, lastTurn, ended;
  std::optional<Clock::time_point> pressed;
  Clock::duration longestGap{};
  Clock::duration boxTime{};
  long turns = 0;
  BoxShown shown;
  app.installEventFilter(&shown);

  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!running) return;
    const Clock::time_point now = Clock::now();
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    const bool boxUp = box != nullptr && box->isVisible() && shown.at;
    // The run ends as the box is shown; what the box does then is the
    // toolkit's.
    const Clock::time_point until = boxUp ? *shown.at : now;
    if (until - lastTurn > longestGap) longestGap = until - lastTurn;
    lastTurn = now;
    ++turns;
    if (!boxUp) return;
    ended = *shown.at;
    boxTime = now - *shown.at;
    running = false;
    succeeded = box->text().startsWith(completed);
    if (!succeeded) std::fprintf(stderr, "trevik-bench-window: %s\n", box->text().toUtf8().constData());
    box->button(QMessageBox::Ok)->click();
  });
  probe.start(0);

  // A user presses "開始" in a window that is on the screen already: the run
  // starts once the window has been painted, so that its first painting,
  // with the loading of its fonts, is not taken for part of the run.
  FirstPaint painted;
  window.installEventFilter(&painted);
  QTimer start;
  QObject::connect(&start, &QTimer::timeout, [&] {
    if (!painted.seen) return;
    start.stop();
    started = lastTurn = Clock::now();
    running = true;
    if (args.cancelAfterMs) {
      QTimer::singleShot(*args.cancelAfterMs, Qt::PreciseTimer, &window, [&] {
        pressed = Clock::now();
        Control<QAbstractButton>(window, "comEnd")->click();
      });
    }
    Control<QAbstractButton>(window, "comStart")->click();
    // The click returns once the message box is closed, or the run cancelled.
    if (args.cancelAfterMs) ended = Clock::now();
    app.quit();
  });
  start.start(0);
  app.exec();

  if (args.cancelAfterMs) {
    const Clock::time_point due = started + std::chrono::milliseconds(*args.cancelAfterMs);
    if (succeeded && !pressed) return 3;
    if (shown.at || !pressed || window.Controller().State() != trevik::run::RunState::Idle) {
      std::fprintf(stderr, "trevik-bench-window: the run was not cancelled by the press\n");
      return 1;
    }
    std::printf("%.1f %.1f\n", std::chrono::duration<double, std::milli>(ended - due).count(),
                std::chrono::duration<double, std::milli>(*pressed - due).count());
    return 0;
  }

  if (!succeeded) return 1;
  std::printf("%.4f %.1f %ld %.1f\n", std::chrono::duration<double>(ended - started).count(),
              std::chrono::duration<double, std::milli>(longestGap).count(), turns,
              std::chrono::duration<double, std::milli>(boxTime).count());
  return 0;
}
