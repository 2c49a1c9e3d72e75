// Shared set-up of the widget tests: a loaded frmMain, control look-up, and a closer for message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/folder_picker.h"
#include "window/qt/folder_list.h"
#include "window/qt/frm_main.h"

namespace trevik::test {

/// Special folders that differ from each other, so that a test sees which one was taken.
class DistinctSpecialFolders final : public window::SpecialFolders {
public:
  std::string Desktop() override { return "/home/tester/Desktop/"; }
  std::string WindowsFolder() override { return "/"; }
  std::string SystemFolder() override { return "/system-folder/"; }
  std::string Favorites() override { return "/favorites/"; }
};

/// What a message box showed when it was closed.
struct ShownMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  int buttonCount;
  bool modal;
};

/// Closes every message box that becomes the modal window, by clicking its
/// OK button, and records it. It looks each time the event loop turns
/// (inside a run's pump and inside the box's own loop).
class MessageCloser {
public:
  MessageCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      shown.push_back({box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                       box->isModal()});
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      if (ok)
        ok->click();
      else
        box->reject();
    });
    timer_.start(0);
  }
  std::vector<ShownMessage> shown;

private:
  QTimer timer_;
};

/// Runs `check` every time the event loop turns, until it returns true once.
class DuringRun {
public:
  explicit DuringRun(std::function<bool()> check) : check_(std::move(check)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!done && check_()) {
        done = true;
        timer_.stop();
      }
    });
    timer_.start(0);
  }
  bool done = false;

private:
  std::function<bool()> check_;
  QTimer timer_;
};

/// A fresh, loaded window per test: every pump of a run turns the event loop,
/// so a test's timers act at each event-processing point of the run.
class WindowTest : public ::testing::Test {
protected:
  // Every test starts from an empty clipboard; a test that wants a prefix sets one.
  void SetUp() override { QGuiApplication::clipboard()->clear(); }

  void Open(const std::string& commandLine = "") {
    window::qt::FrmMainOptions options;
    options.commandLine = commandLine;
    options.pumpInterval = std::chrono::milliseconds(0);
    options.specialFolders = &folders;
    window = std::make_unique<window::qt::FrmMain>(std::move(options));
    window->Load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  template <class T = QWidget>
  T* Find(const char* name) {
    T* widget = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  window::qt::FolderList* Dir1() { return Find<window::qt::FolderList>("Dir1"); }
  /// The entry of Dir1 that stands for `path`; null, with a failure, when none.
  QListWidgetItem* Dir1Entry(const std::string& path) {
    for (int i = 0; i < Dir1()->count(); ++i)
      if (window::qt::FolderList::EntryPath(Dir1()->item(i)) == path) return Dir1()->item(i);
    ADD_FAILURE() << "no entry for " << path;
    return nullptr;
  }

  void TearDown() override {
    window.reset();
    QApplication::processEvents();
  }

  DistinctSpecialFolders folders;
  std::unique_ptr<window::qt::FrmMain> window;
};

inline QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace trevik::test
