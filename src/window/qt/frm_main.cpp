// frmMain: the one window of Trevik, on Qt Widgets.
#include "window/qt/frm_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMoveEvent>
#include <QWindow>
#include <QScreen>
#include <limits>
#include <vector>

#include "platform/process_info.h"
#include "platform/separator.h"
#include "window/qt/command_button.h"
#include "window/qt/drive_list.h"
#include "window/qt/folder_list.h"
#include "window/placement.h"
#include "window/qt/qt_text.h"
#include "window/qt/status_label.h"
#include "window/qt/tri_check_box.h"
#include "window/startup_defaults.h"

// The icon lives in a static library, whose resource object nothing else refers to.
static void InitTrevikResources() { Q_INIT_RESOURCE(trevik); }

namespace trevik::window::qt {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kBorderTwips = 120;
constexpr int kClientHeightTwips = 5925;
constexpr const char* kTitle = "Trevik";

constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

ScreenRect ToScreenRect(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

void Place(QWidget* widget, const char* name, int left, int top, int width, int height) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setTextFormat(Qt::PlainText);
  Place(label, name, left, top, width, height);
  return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* field = new QLineEdit(parent);
  // No length limit of its own: a path can be as long as the system allows.
  field->setMaxLength(std::numeric_limits<int>::max());
  Place(field, name, left, top, width, height);
  return field;
}

} // namespace

FrmMain::FrmMain(FrmMainOptions options)
    : QWidget(nullptr),
      options_(std::move(options)),
      controller_(*this),
      interlocks_(*this),
      picker_(*this, options_.specialFolders ? *options_.specialFolders : PathHelperFolders()),
      lastPump_(platform::CoarseClock::now()) {
  InitTrevikResources();
  setObjectName("frmMain");
  setWindowTitle(kTitle);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(":/trevik/trevik.xpm"));
  // About a second after the window is shown; a window without a frame (no
  // window manager) is then taken as placed.
  constexpr int kFrameCheckMs = 20;
  constexpr int kFrameChecks = 50;
  frameWatch_.setInterval(kFrameCheckMs);
  connect(&frameWatch_, &QTimer::timeout, this, [this] {
    if (++frameChecks_ >= kFrameChecks) frameWatch_.stop();
    CentreAgainWithTheFrame();
  });
  QFont font;
  font.setFamilies({"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "VL PGothic"});
  font.setPixelSize(12);
  setFont(font);
  SetOuterWidth(kOpenWidth);
  CreateControls();
  SetTabOrder();
  ConnectHandlers();
}

FrmMain::~FrmMain() = default;

void FrmMain::CreateControls() {
  comPathAdd_ = new CommandButton(QString::fromUtf8("決定"), this);
  Place(comPathAdd_, "comPathAdd", 6840, 5520, 1455, 375);
  MakeLabel(this, "Label1", "●ファイル名の前に付加する文字列", 60, 1620, 2730, 180);
  txtTarget_ = MakeField(this, "txtTarget", 540, 420, 3675, 270);
  comFoldaSelect_[0] = new CommandButton(QString::fromUtf8("入力支援"), this);
  Place(comFoldaSelect_[0], "comFoldaSelect(0)", 4320, 420, 975, 315);
  txtSavePath_ = MakeField(this, "txtSavePath", 540, 1140, 3675, 270);
  comFoldaSelect_[1] = new CommandButton(QString::fromUtf8("入力支援"), this);
  Place(comFoldaSelect_[1], "comFoldaSelect(1)", 4320, 1140, 975, 315);
  txtAddText_ = MakeField(this, "txtAddText", 540, 1860, 3675, 255);
  comDelText_ = new CommandButton(QString::fromUtf8("消去"), this);
  Place(comDelText_, "comDelText", 4320, 1860, 975, 315);

  frame1_ = new QGroupBox(QString::fromUtf8("リストオプション"), this);
  Place(frame1_, "Frame1", 420, 2220, 4815, 2895);
  auto box = [&](CheckBox id, const char* name, const char* caption, int left, int top, int width, int height) {
    auto* check = new TriCheckBox(QString::fromUtf8(caption), frame1_);
    Place(check, name, left, top, width, height);
    boxes_[id] = check;
    return check;
  };
  box(CheckBox::chkSubFolda, "chkSubFolda", "サブフォルダもリストする", 240, 300, 2835, 195);
  box(CheckBox::chkFile, "chkFile", "ファイル名のみリストする（サブフォルダ名は付加）", 240, 540, 4335, 255);
  txtType_ = MakeField(frame1_, "txtType", 600, 1980, 2415, 255);
  txtType_->setText("*.*");
  box(CheckBox::chkCreateFile0, "chkCreateFile(0)", ".ＬＳＴ", 1500, 2520, 795, 255);
  box(CheckBox::chkCreateFile1, "chkCreateFile(1)", ".ＨＴＭＬ", 2520, 2520, 1035, 255);
  box(CheckBox::chkCreateFile2, "chkCreateFile(2)", ".ＴＸＴ", 600, 2520, 795, 255)->SetValue(CheckState::Checked);

  comStart_ = new CommandButton(QString::fromUtf8("開始"), this);
  Place(comStart_, "comStart", 3480, 5220, 1755, 375);
  comEnd_ = new CommandButton(ToQString(kCaptionExit), this);
  Place(comEnd_, "comEnd", 2040, 5220, 1275, 375);
  MakeLabel(this, "Label2", "●ファイルを保存するフォルダ(ファイル名も指定してください)", 60, 900, 4575, 180);
  MakeLabel(this, "Label3", "●ファイルをリスト化するフォルダ", 60, 180, 2520, 180);
  MakeLabel(frame1_, "Label4", "●次の形式のファイルのみリストする", 240, 1740, 2805, 180);
  MakeLabel(frame1_, "Label5", "●作成されるファイル", 240, 2340, 1620, 180);

  drive1_ = new DriveList(this);
  Place(drive1_, "Drive1", 5460, 120, 2835, 300);
  dir1_ = new FolderList(this);
  Place(dir1_, "Dir1", 5460, 480, 2835, 4290);
  // The sort box itself is list1_; this stand-in only holds List1's place.
  auto* list1 = new QWidget(this);
  Place(list1, "List1", 5460, 5640, 1035, 240);
  list1->setFocusPolicy(Qt::NoFocus);
  list1->hide();

  lblStatus_ = new StatusLabel(this);
  lblStatus_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblStatus_->setLineWidth(1);
  Place(lblStatus_, "lblStatus", 60, 5640, 5175, 255);
  MakeLabel(this, "Label6", "●ステータス", 60, 5400, 990, 180);

  box(CheckBox::chkSoat, "chkSoat", "リスト内容をソートする", 240, 840, 4095, 195);
  box(CheckBox::chkFoldaList, "chkFoldaList", "フォルダ名のみリスト", 240, 1080, 4215, 255);
  box(CheckBox::chkChangeMark, "chkChangeMark", "フォルダの区切り文字を変換　→", 240, 1320, 2895, 315);
  txtChangeMark_ = MakeField(frame1_, "txtChangeMark", 3120, 1320, 555, 270);
  txtChangeMark_->setText("/");

  combo1_ = new QComboBox(this);
  combo1_->setEditable(false);
  Place(combo1_, "Combo1", 5460, 5100, 2835, 300);
  MakeLabel(this, "Label7", "●特殊フォルダ", 5400, 4920, 1185, 180);
}

void FrmMain::SetTabOrder() {
  // Only the controls that take the focus; labels, the frame and List1 keep
  // their places in the designed order without being reached.
  const std::vector<QWidget*> order = {
      comPathAdd_, txtTarget_, comFoldaSelect_[0], txtSavePath_, comFoldaSelect_[1], txtAddText_, comDelText_,
      boxes_[CheckBox::chkSubFolda], boxes_[CheckBox::chkFile], txtType_, boxes_[CheckBox::chkCreateFile0],
      boxes_[CheckBox::chkCreateFile1], boxes_[CheckBox::chkCreateFile2], comStart_, comEnd_, drive1_, dir1_,
      boxes_[CheckBox::chkSoat], boxes_[CheckBox::chkFoldaList], boxes_[CheckBox::chkChangeMark], txtChangeMark_,
      combo1_,
  };
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void FrmMain::ConnectHandlers() {
  for (auto& [id, check] : boxes_) {
    const CheckBox which = id;
    connect(check, &QCheckBox::stateChanged, this, [this, which] { interlocks_.ValueChanged(which); });
  }
  for (QLineEdit* field : {txtTarget_, txtSavePath_, txtAddText_, txtType_, txtChangeMark_}) {
    // Only the user's own edits emit textEdited, never setText(): from the
    // first one on, the field holds what was typed.
    connect(field, &QLineEdit::textEdited, this, [this, field] { putNames_.erase(field); });
  }
  connect(comDelText_, &QPushButton::clicked, this, [this] { interlocks_.DelTextClicked(); });
  connect(comStart_, &QPushButton::clicked, this, [this] {
    // swallowed: every outcome has been shown to the user by the controller
    // already (message box or quiet cancel); a nested Start is ignored.
    const RunOutcome ignoredOutcome = controller_.Start();
    (void)ignoredOutcome;
    FlushStatus();
  });
  connect(comEnd_, &QPushButton::clicked, this, [this] {
    controller_.ExitOrCancel();
    FlushStatus();
  });
  for (std::int16_t index = 0; index < 2; ++index)
    connect(comFoldaSelect_[index], &QPushButton::clicked, this, [this, index] { picker_.FoldaSelectClicked(index); });
  connect(comPathAdd_, &QPushButton::clicked, this, [this] { picker_.PathAddClicked(); });
  connect(drive1_, &QComboBox::currentIndexChanged, this, [this] { picker_.DriveChanged(); });
}

void FrmMain::Load() {
  SetOuterWidth(kCollapsedWidth);
  show();
  PutName(txtTarget_, TargetFromCommandLine(options_.commandLine));
  std::string whyNoFolder;
  PutName(txtSavePath_, SavePathFor(platform::ProgramFolder(&whyNoFolder)));
  // A clipboard holding no text (a picture, or nothing) gives the empty string.
  txtAddText_->setText(QGuiApplication::clipboard()->text());
  for (std::string_view item : kComboItems) combo1_->addItem(ToQString(item));
  combo1_->setCurrentIndex(0);

  std::string whyNoCurrent;
  const std::string current = platform::CurrentFolder(&whyNoCurrent);
  // A current folder that was removed has no path to show: the lists then
  // start at the root, which always exists.
  const std::string start = current.empty() ? std::string(platform::kFolderSeparatorText) : current;
  if (!dir1_->SetPath(start)) dir1_->SetPath(platform::kFolderSeparatorText);
  drive1_->ChooseDriveOf(dir1_->Path());

  activateWindow();
  comPathAdd_->setFocus(Qt::OtherFocusReason);
}

void FrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  if (QWindow* native = windowHandle()) native->installEventFilter(this);
  PlaceCentred();
  // The frame may also become known later, with no event at all; a short
  // watch after mapping catches it.
  frameChecks_ = 0;
  frameWatch_.start();
}

void FrmMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  CentreAgainWithTheFrame();
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The window manager's frame is there once the window is exposed; Qt
  // reports no event of its own when the frame's size becomes known.
  if (watched == windowHandle() && event->type() == QEvent::Expose) CentreAgainWithTheFrame();
  return QWidget::eventFilter(watched, event);
}

void FrmMain::CentreAgainWithTheFrame() {
  // A window manager puts its frame round the window only once it is mapped,
  // after the first centring: centred without it, the window would sit half
  // a title bar high. So it is centred again each time the frame it was
  // centred with turns out different, until a real frame has been used;
  // the user's own moves leave the frame as it is and are never undone.
  if (!shownBefore_ || frameSettled_) {
    frameWatch_.stop();
    return;
  }
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame != centredWithFrame_) PlaceCentred();
  // Settled also when the first centring already had the real frame: else a
  // frame that changes later (a resize, the picker opening) would centre a
  // window that the user has moved since.
  if (frame.width() > 0 || frame.height() > 0) {
    frameSettled_ = true;
    frameWatch_.stop();
  }
}

void FrmMain::PlaceCentred() {
  QScreen* where = screen();
  if (where == nullptr) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  centredWithFrame_ = frame;
  const ScreenPoint at =
      CentredIn(ToScreenRect(where->availableGeometry()), width() + frame.width(), height() + frame.height());
  move(at.x, at.y);
}

void FrmMain::closeEvent(QCloseEvent* event) {
  if (!ended_) {
    inCloseEvent_ = true;
    controller_.RequestEnd();
    inCloseEvent_ = false;
  }
  // While a run unwinds the window stays; the controller ends the program,
  // and so closes the window, once the run's temporary file is gone.
  if (ended_)
    event->accept();
  else
    event->ignore();
}

QLineEdit* FrmMain::Field(TextBox box) {
  switch (box) {
    case TextBox::txtTarget: return txtTarget_;
    case TextBox::txtSavePath: return txtSavePath_;
    case TextBox::txtType: return txtType_;
    case TextBox::txtAddText: return txtAddText_;
    case TextBox::txtChangeMark: return txtChangeMark_;
  }
  return txtTarget_;
}

TriCheckBox* FrmMain::Box(CheckBox box) { return boxes_.at(box); }

std::string FrmMain::Text(TextBox box) {
  const QLineEdit* field = Field(box);
  if (const auto put = putNames_.find(field); put != putNames_.end()) return put->second;
  return TypedToName(field->text());
}

void FrmMain::PutName(QLineEdit* field, std::string_view name) {
  // A folder named with bytes that are not valid in the code page shows them
  // as U+FFFD; read back from the display, the run could not open it.
  putNames_[field] = std::string(name);
  field->setText(NameToQString(name));
}

CheckState FrmMain::Value(CheckBox box) { return Box(box)->Value(); }
void FrmMain::SetValue(CheckBox box, CheckState value) { Box(box)->SetValue(value); }
void FrmMain::SetEndCaption(std::string_view caption) { comEnd_->setText(ToQString(caption)); }

void FrmMain::SetStatus(std::string_view names, std::string_view words) {
  // Kept as given: decoding waits for the paint, which is at most one per pump.
  statusNames_.assign(names);
  statusWords_.assign(words);
  statusDirty_ = true;
}

void FrmMain::FlushStatus() {
  if (!statusDirty_) return;
  statusDirty_ = false;
  lblStatus_->SetFullText(ToQString(ComposeText(statusNames_, statusWords_, TextForm::Display)));
}

void FrmMain::SetPointer(Pointer pointer) {
  if (pointer == Pointer::Busy)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

void FrmMain::ShowMessage(const Message& message) {
  FlushStatus();
  QMessageBox box(QMessageBox::NoIcon, kTitle, ToQString(BoxText(message, TextForm::Display)), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void FrmMain::ProcessEvents() {
  // Asked once per entry of a walk and per line written: the coarse clock
  // costs a fifth of a precise one, whose cost was a tenth of a run.
  const auto now = platform::CoarseClock::now();
  if (now - lastPump_ < options_.pumpInterval) return;
  FlushStatus();
  QCoreApplication::processEvents();
  lastPump_ = platform::CoarseClock::now();
}

void FrmMain::EndProgram() {
  ended_ = true;
  FlushStatus();
  if (!inCloseEvent_) close();
  QCoreApplication::quit();
}

void FrmMain::SetText(TextBox box, std::string_view text) { PutName(Field(box), text); }

void FrmMain::EnableChangeMark(Enabled enabled) { txtChangeMark_->setEnabled(enabled == Enabled::Yes); }

void FrmMain::SetOuterWidth(int twips) {
  setFixedSize(Px(twips - kBorderTwips), Px(kClientHeightTwips));
  if (!isVisible()) return;
  // Opened near the right edge of the screen, the picker panel and its
  // "決定" would lie off screen: the window moves left just enough.
  QScreen* where = screen();
  if (where == nullptr) return;
  const QRect frame = frameGeometry();
  const ScreenPoint at = KeptOnScreen(ToScreenRect(where->availableGeometry()), ToScreenRect(frame));
  if (at.x != frame.left() || at.y != frame.top()) move(at.x, at.y);
}

std::size_t FrmMain::ComboIndex() {
  // -1, no item chosen, maps past the items: the picker then writes nothing.
  const int index = combo1_->currentIndex();
  return index < 0 ? kComboItems.size() : static_cast<std::size_t>(index);
}
std::string FrmMain::ChosenDrive() { return drive1_->Chosen(); }

void FrmMain::ChooseDriveOf(std::string_view folder) {
  // swallowed: a folder on no listed drive (its volume went away) leaves
  // Drive1 as it is; Dir1 still shows the folder.
  const bool ignoredChosen = drive1_->ChooseDriveOf(folder);
  (void)ignoredChosen;
}

std::string FrmMain::FolderListPath() { return dir1_->Path(); }
bool FrmMain::OpenFolderListPath(std::string_view folder) { return dir1_->SetPath(folder); }

} // namespace trevik::window::qt
