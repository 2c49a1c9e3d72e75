// frmMain: the one window of Trevik, on Qt Widgets.
#include "window/qt/frm_main.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMoveEvent>
#include <QWindow>
#include <QScreen>
#include <QUrl>
#include <limits>
#include <optional>
#include <vector>

#include "platform/process_info.h"
#include "platform/separator.h"
#include "window/accessible_names.h"
#include "window/qt/command_button.h"
#include "window/qt/drive_box.h"
#include "window/qt/folder_list.h"
#include "window/placement.h"
#include "window/qt/qt_text.h"
#include "window/qt/status_label.h"
#include "window/qt/tri_check_box.h"
#include "window/form.h"
#include "window/startup_defaults.h"
#include "window/window_words.h"

// The icon lives in a static library, whose resource object nothing else refers to.
static void InitTrevikResources() { Q_INIT_RESOURCE(trevik); }

namespace trevik::window::qt {

namespace {

// Qt's logical pixels are 96 DPI pixels; it scales them to the screen itself.
constexpr int Px(int twips) { return TwipsToPixels(twips); }

ScreenRect ToScreenRect(const QRect& rect) { return {rect.left(), rect.top(), rect.width(), rect.height()}; }

// The dragged items as paths in the names' form. A URL that is no local file
// (a web page, a remote share's URL) stays in the list as an empty path,
// which names no folder, so that the drop is refused rather than half taken.
std::vector<std::string> DraggedItems(const QMimeData& data) {
  std::vector<std::string> items;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile() || !url.host().isEmpty()) {
      items.emplace_back();
      continue;
    }
    // The path's own bytes: a name that is not UTF-8 survives the URL's
    // percent-encoding, where toLocalFile() would decode it into U+FFFD.
    items.push_back(ToStdBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
  }
  return items;
}

} // namespace

FrmMain::FrmMain(FrmMainOptions options)
    : QWidget(nullptr),
      options_(std::move(options)),
      presenter_(*this, *this, options_.pumpInterval),
      interlocks_(*this),
      picker_(*this, options_.specialFolders ? *options_.specialFolders : PathHelperFolders()) {
  InitTrevikResources();
  setObjectName("frmMain");
  setWindowTitle(ToQString(kWindowTitle));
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

QWidget* FrmMain::MakeControl(const FormControl& row, QWidget* parent) {
  const QString caption = ToQString(row.caption);
  switch (row.kind) {
    case ControlKind::CommandButton: return new CommandButton(caption, parent);
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlKind::TextBox: {
      auto* field = new QLineEdit(ToQString(row.text), parent);
      // No length limit of its own: a path can be as long as the system allows.
      field->setMaxLength(std::numeric_limits<int>::max());
      return field;
    }
    case ControlKind::CheckBox: {
      auto* check = new TriCheckBox(caption, parent);
      check->SetValue(row.value);
      return check;
    }
    case ControlKind::Frame: return new QGroupBox(caption, parent);
    case ControlKind::DriveList: return new DriveList(parent);
    case ControlKind::FolderList: return new FolderList(parent);
    case ControlKind::SortedListBox: {
      // The run's engine sorts; this stand-in only holds List1's place.
      auto* stand_in = new QWidget(parent);
      stand_in->setFocusPolicy(Qt::NoFocus);
      return stand_in;
    }
    case ControlKind::StatusLine: {
      auto* status = new StatusLabel(parent);
      status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      status->setLineWidth(1);
      return status;
    }
    case ControlKind::DropDownList: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(false);
      return combo;
    }
  }
  return new QWidget(parent);
}

void FrmMain::CreateControls() {
  // The frame first: the controls it contains are created inside it, though
  // it comes after them in the tab order.
  const auto create = [this](const FormControl& row) {
    QWidget* parent = row.container == Container::Frame1 ? controls_[Index(ControlId::Frame1)] : this;
    QWidget* widget = MakeControl(row, parent);
    widget->setObjectName(ToQString(row.name));
    widget->setGeometry(Px(row.place.left), Px(row.place.top), Px(row.place.width), Px(row.place.height));
    widget->setEnabled(row.enabled == Enabled::Yes);
    if (row.shown == Shown::No) widget->hide();
    controls_[Index(row.id)] = widget;
  };
  create(Control(ControlId::Frame1));
  for (const FormControl& row : kForm)
    if (row.id != ControlId::Frame1) create(row);

  comPathAdd_ = Widget<CommandButton>(ControlId::comPathAdd);
  comFoldaSelect_ = {Widget<CommandButton>(ControlId::comFoldaSelect0), Widget<CommandButton>(ControlId::comFoldaSelect1)};
  comDelText_ = Widget<CommandButton>(ControlId::comDelText);
  comStart_ = Widget<CommandButton>(ControlId::comStart);
  comEnd_ = Widget<CommandButton>(ControlId::comEnd);
  txtTarget_ = Widget<QLineEdit>(ControlId::txtTarget);
  txtSavePath_ = Widget<QLineEdit>(ControlId::txtSavePath);
  txtAddText_ = Widget<QLineEdit>(ControlId::txtAddText);
  txtType_ = Widget<QLineEdit>(ControlId::txtType);
  txtChangeMark_ = Widget<QLineEdit>(ControlId::txtChangeMark);
  lblStatus_ = Widget<StatusLabel>(ControlId::lblStatus);
  drive1_ = Widget<DriveList>(ControlId::Drive1);
  dir1_ = Widget<FolderList>(ControlId::Dir1);
  combo1_ = Widget<QComboBox>(ControlId::Combo1);
  NameForScreenReaders();
  // A file manager's items dropped there fill the field as the picker does.
  txtTarget_->installEventFilter(this);
  txtSavePath_->installEventFilter(this);
}

void FrmMain::NameForScreenReaders() {
  for (const AccessibleControl& row : kAccessible) {
    QWidget* widget = controls_[Index(row.id)];
    // A label stands before its field as its buddy: a screen reader then
    // knows the field as labelled by it.
    if (row.labelledBy) {
      if (auto* label = qobject_cast<QLabel*>(controls_[Index(*row.labelledBy)])) label->setBuddy(widget);
    }
    // The status line names itself after what it shows.
    if (row.role == AccessibleRole::Hidden || row.id == ControlId::lblStatus || NamedByItsCaption(row.id)) continue;
    widget->setAccessibleName(ToQString(row.name));
    // Qt on Linux announces a combo box's chosen item as its name and finds
    // what it is from its label; Drive1 has none, so the description says it.
    if (row.role == AccessibleRole::ComboBox) widget->setAccessibleDescription(ToQString(row.name));
  }
}

void FrmMain::SetTabOrder() {
  // Only the controls that take the focus; labels, the frame and List1 keep
  // their places in the designed order without being reached.
  QWidget* previous = nullptr;
  for (const FormControl& row : kForm) {
    if (!TakesFocus(row.kind)) continue;
    QWidget* widget = controls_[Index(row.id)];
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void FrmMain::ConnectHandlers() {
  for (const FormControl& row : kForm) {
    const std::optional<CheckBox> box = CheckBoxOf(row.id);
    if (!box) continue;
    connect(Box(*box), &QCheckBox::stateChanged, this, [this, which = *box] { interlocks_.ValueChanged(which); });
  }
  for (QLineEdit* field : {txtTarget_, txtSavePath_, txtAddText_, txtType_, txtChangeMark_}) {
    // From the user's first edit on, the field holds what was typed; so too
    // once a screen reader or a dictation program has written it through its
    // accessibility interface, which sets the text as the program does.
    connect(field, &QLineEdit::textChanged, this, [this, field] {
      if (!putting_) putNames_.erase(field);
    });
  }
  connect(comDelText_, &QPushButton::clicked, this, [this] { interlocks_.DelTextClicked(); });
  connect(comStart_, &QPushButton::clicked, this, [this] {
    // swallowed: every outcome has been shown to the user by the controller
    // already (message box or quiet cancel); a nested Start is ignored.
    const run::RunOutcome ignoredOutcome = presenter_.StartClicked();
    (void)ignoredOutcome;
  });
  connect(comEnd_, &QPushButton::clicked, this, [this] { presenter_.EndClicked(); });
  for (std::int16_t index = 0; index < 2; ++index)
    connect(comFoldaSelect_[index], &QPushButton::clicked, this, [this, index] { picker_.FoldaSelectClicked(index); });
  connect(comPathAdd_, &QPushButton::clicked, this, [this] { picker_.PathAddClicked(); });
  connect(drive1_, &QComboBox::currentIndexChanged, this, [this] { picker_.DriveChanged(); });
}

void FrmMain::Load() {
  SetOuterWidth(kCollapsedWidth);
  show();
  PutName(txtTarget_, TargetFromCommandLine(options_.commandLine));
  PutName(txtSavePath_, SavePathFor(SavePathPlacesNow()));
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
  if (watched == txtTarget_ && FieldDragEvent(TextBox::txtTarget, event)) return true;
  if (watched == txtSavePath_ && FieldDragEvent(TextBox::txtSavePath, event)) return true;
  return QWidget::eventFilter(watched, event);
}

bool FrmMain::FieldDragEvent(TextBox box, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // QDragEnterEvent and QDragMoveEvent are drop events too.
  auto* drag = static_cast<QDropEvent*>(event);
  // Dragged text stays the line edit's own business; items never reach it,
  // which would type their URLs into the field.
  if (drag->mimeData() == nullptr || !drag->mimeData()->hasUrls()) return false;
  const std::vector<std::string> items = DraggedItems(*drag->mimeData());
  if (type != QEvent::Drop) {
    if (drop_.Accepts(items)) drag->acceptProposedAction();
    else drag->ignore();
    return true;
  }
  if (const std::optional<std::string> text = drop_.FieldText(box, items, Text(box))) {
    SetText(box, *text);
    drag->acceptProposedAction();
  } else {
    drag->ignore();
  }
  return true;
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
  // While a run unwinds the window stays; the presenter ends the program,
  // and so closes the window, once the run's temporary file is gone.
  inCloseEvent_ = true;
  const bool endsNow = presenter_.CloseRequested();
  inCloseEvent_ = false;
  if (endsNow)
    event->accept();
  else
    event->ignore();
}

QLineEdit* FrmMain::Field(TextBox box) { return Widget<QLineEdit>(ControlOf(box)); }

TriCheckBox* FrmMain::Box(CheckBox box) { return Widget<TriCheckBox>(ControlOf(box)); }

std::string FrmMain::Text(TextBox box) {
  const QLineEdit* field = Field(box);
  if (const auto put = putNames_.find(field); put != putNames_.end()) return put->second;
  return TypedToName(field->text());
}

void FrmMain::PutName(QLineEdit* field, std::string_view name) {
  // A folder named with bytes that are not valid in the code page shows them
  // as U+FFFD; read back from the display, the run could not open it.
  putNames_[field] = std::string(name);
  putting_ = true;
  field->setText(NameToQString(name));
  putting_ = false;
}

CheckState FrmMain::Value(CheckBox box) { return Box(box)->Value(); }
void FrmMain::SetValue(CheckBox box, CheckState value) { Box(box)->SetValue(value); }
void FrmMain::ShowEndCaption(std::string_view caption) { comEnd_->setText(ToQString(caption)); }

void FrmMain::ShowStatus(std::string_view text) { lblStatus_->SetFullText(ToQString(text)); }

void FrmMain::ShowPointer(run::Pointer pointer) {
  if (pointer == run::Pointer::Busy)
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

void FrmMain::ShowMessageBox(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(kWindowTitle), ToQString(text), QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void FrmMain::PumpEvents() { QCoreApplication::processEvents(); }

void FrmMain::CloseProgram() {
  if (!inCloseEvent_) close();
  QCoreApplication::quit();
}

void FrmMain::SetText(TextBox box, std::string_view text) { PutName(Field(box), text); }

void FrmMain::EnableChangeMark(Enabled enabled) { txtChangeMark_->setEnabled(enabled == Enabled::Yes); }

void FrmMain::SetOuterWidth(int twips) {
  setFixedSize(Px(ClientWidthTwips(twips)), Px(kClientHeightTwips));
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
