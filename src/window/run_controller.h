// The run controller: the Start command and the Exit/Cancel command.
#pragma once

#include <string>
#include <string_view>

#include "listing/listing_engine.h"
#include "window/window_ops.h"

namespace trevik::window {

/// The messages and captions of a run, character for character.
inline constexpr std::string_view kMsgBadTarget = "ファイルをリスト化するフォルダ名が不正です。";
inline constexpr std::string_view kMsgBadSavePath = "ファイルを保存するフォルダ名が不正です。";
inline constexpr std::string_view kMsgTargetUnopenable = "ファイルをリスト化するフォルダを開けません。";
inline constexpr std::string_view kMsgCannotSave = "ファイルを保存できませんでした。";
inline constexpr std::string_view kMsgCompleted = "完了しました。";
inline constexpr std::string_view kCaptionExit = "終了";
inline constexpr std::string_view kCaptionCancel = "中止";
inline constexpr std::string_view kStatusConverting = "フォルダの区切り文字を変換中です・・・・。";

/// Where a run stands.
enum class RunState { Idle, Running, Cancelling };

/// How a Start command ended.
enum class RunOutcome {
  Ignored,           ///< a run was already going on
  BadField,          ///< a field check failed; nothing changed
  TargetUnopenable,  ///< the target folder could not be opened; nothing changed
  OutputFailed,      ///< an output could not be written; reported, back in Idle
  Cancelled,         ///< cancelled; no message
  Completed,         ///< all chosen outputs written; completion message shown
};

/// Carries out the two commands that drive a listing run, over the window
/// operations. Owns the listing engine and the prefix AddText.
class RunController : private listing::EngineHost {
public:
  explicit RunController(WindowOps& window);

  /// The Start command: checks the fields, walks the target, replaces the
  /// separator when asked and writes the chosen .lst, .htm and .txt outputs in
  /// that order. Runs to its end; a Start during a run does nothing.
  RunOutcome Start();

  /// The Exit/Cancel command: by the caption of comEnd, cancels the running
  /// run or ends the program. An end asked for during a run takes effect once
  /// the run has unwound and removed its temporary file.
  void ExitOrCancel();

  /// Ends the program as soon as possible: at once when idle, else the run is
  /// cancelled first (used when the window is closed).
  void RequestEnd();

  RunState State() const { return state_; }
  /// The prefix taken at the last Start that passed the checks.
  const std::string& AddText() const { return addText_; }
  /// How many characters the outputs of the last run held that the system
  /// code page cannot, each written as "?" (on Windows a name from the file
  /// system can be such; on Linux only typed text).
  std::size_t ReplacedCharacters() const { return replaced_; }
  listing::ListingEngine& Engine() { return engine_; }

private:
  // listing::EngineHost, forwarded to the window.
  void SetStatus(std::string_view text) override;
  void SetDefaultPointer() override;
  void ProcessEvents() override;
  int FolderOnlyValue() override;
  platform::SortBox& SortBox() override;

  /// Back to Idle; ends the program when that was asked for during the run.
  RunOutcome FinishRun(RunOutcome outcome);

  WindowOps& window_;
  listing::ListingEngine engine_;
  std::string addText_;
  std::size_t replaced_ = 0;
  RunState state_ = RunState::Idle;
  bool endRequested_ = false;
};

} // namespace trevik::window
