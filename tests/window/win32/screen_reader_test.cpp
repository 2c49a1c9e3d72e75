// Tests of what a screen reader reads through MSAA (AccessibleObjectFromWindow, IAccessible): each control's role and name, the status line's changes.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/under_wine.h"
#include "window/accessible_names.h"
#include "window_fixture.h"

namespace trevik::test {
namespace {

using window::AccessibleControl;
using window::AccessibleRole;
using window::ControlId;

// Translates a role of the table into the MSAA constant. Hidden gives 0, which no test compares:
// the role test passes over hidden rows first.
LONG MsaaRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Text: return ROLE_SYSTEM_TEXT;
    case AccessibleRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::Grouping: return ROLE_SYSTEM_GROUPING;
    case AccessibleRole::ComboBox: return ROLE_SYSTEM_COMBOBOX;
    case AccessibleRole::List: return ROLE_SYSTEM_LIST;
    case AccessibleRole::StatusBar: return ROLE_SYSTEM_STATUSBAR;
    case AccessibleRole::Hidden: return 0;
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new role is not handled.
  return 0;
}

/// What a screen reader reads of one control's client area.
struct Read {
  // Tells a control without an accessible object from one that has an object but no name.
  bool found = false;
  std::string name;
  LONG role = 0;
  LONG state = 0;
};

// Goes the way of a screen reader: fetches the object of the client area, then asks it for name,
// role and state. A question that fails leaves its default in the result, so the caller sees an
// empty name or a 0.
Read ReadControl(HWND control) {
  Read read;
  IAccessible* object = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return read;
  read.found = true;
  VARIANT self{};
  // CHILDID_SELF in a VT_I4 asks about the object itself and not about one of its children.
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  // Compared with S_OK and not tested with SUCCEEDED, because an object without a name answers
  // S_FALSE, which also counts as success.
  if (object->get_accName(self, &name) == S_OK && name) read.name = Utf8Of(std::wstring(name, ::SysStringLen(name)));
  ::SysFreeString(name);
  // Used for the role and again for the state, so it is cleared after each. An answer of a type
  // other than VT_I4 is ignored but still freed.
  VARIANT value{};
  if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4) read.role = value.lVal;
  ::VariantClear(&value);
  if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) read.state = value.lVal;
  ::VariantClear(&value);
  // Gives back the reference that AccessibleObjectFromWindow handed out.
  object->Release();
  return read;
}

class ScreenReaderTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // As a screen reader's own thread is.
    comReady_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  }
  void TearDown() override {
    // Undoes SetUp() in reverse order: the base's teardown runs while COM is still available.
    WindowTest::TearDown();
    // Each successful CoInitializeEx, even one that found COM already started, needs one
    // CoUninitialize; a failed one must have none.
    if (comReady_) ::CoUninitialize();
  }
  Read Control(ControlId id) { return ReadControl(window->ControlWindow(id)); }
  std::string StatusName() { return Control(ControlId::lblStatus).name; }
  // With nothing to show, the status line is named by its entry in the table, so this stands for
  // "empty" in the tests below.
  static std::string EmptyStatusName() { return std::string(window::Accessible(ControlId::lblStatus).name); }

private:
  bool comReady_ = false;
};

TEST_F(ScreenReaderTest, EveryControlIsAnnouncedWithTheNameOfTheTable) {
  Open();
  for (const AccessibleControl& row : window::kAccessible) {
    SCOPED_TRACE(std::string(window::Control(row.id).name));
    const Read read = Control(row.id);
    // Fatal, since name and state of a control that was not found are only defaults.
    ASSERT_TRUE(read.found);
    // A hidden control has to report itself invisible; its name is not compared.
    if (row.role == AccessibleRole::Hidden) {
      EXPECT_TRUE(read.state & STATE_SYSTEM_INVISIBLE);
      continue;
    }
    EXPECT_FALSE(read.state & STATE_SYSTEM_INVISIBLE);
    EXPECT_EQ(read.name, std::string(row.name));
  }
  // The two buttons carry the same caption, as the next line shows, so a name taken from the
  // caption could not tell them apart.
  EXPECT_NE(Control(ControlId::comFoldaSelect0).name, Control(ControlId::comFoldaSelect1).name);
  EXPECT_EQ(Text("comFoldaSelect(0)"), Text("comFoldaSelect(1)"));
}

// Wine's standard objects know the class of few controls: where one says
// "client" for every control of a class, Windows' role cannot be seen there,
// and the test says for which.
TEST_F(ScreenReaderTest, EveryControlIsAnnouncedWithTheRoleOfTheTable) {
  Open();
  std::string rolesWineCannotTell;
  for (const AccessibleControl& row : window::kAccessible) {
    if (row.role == AccessibleRole::Hidden) continue;
    const std::string control(window::Control(row.id).name);
    SCOPED_TRACE(control);
    const Read read = Control(row.id);
    // The exception covers Wine's generic role alone. Another wrong role fails there too.
    if (UnderWine() && read.role == ROLE_SYSTEM_CLIENT)
      rolesWineCannotTell += " " + control;
    else
      EXPECT_EQ(read.role, MsaaRole(row.role));
  }
  // Comes after the loop, so the roles that can be told have been compared before the test is
  // marked as skipped.
  if (!rolesWineCannotTell.empty())
    GTEST_SKIP() << "Wine's standard objects answer ROLE_SYSTEM_CLIENT for the class of" << rolesWineCannotTell
                 << "; the other roles are checked";
}

// The standard rule of MSAA, which names a control after the label before it
// in the window order: each label stands just before the field it names.
TEST_F(ScreenReaderTest, EachLabelStandsJustBeforeItsFieldInTheWindowOrder) {
  Open();
  for (const AccessibleControl& row : window::kAccessible) {
    if (!row.labelledBy) continue;
    SCOPED_TRACE(std::string(window::Control(row.id).name));
    // GW_HWNDPREV gives the window directly before the field in the order, so even a control
    // slipped in between would break the naming.
    EXPECT_EQ(::GetWindow(window->ControlWindow(row.id), GW_HWNDPREV), window->ControlWindow(*row.labelledBy));
  }
}

/// Every change of the status line's name that the window announces, each
/// with the name read when it came, as a screen reader reads it.
class NameChanges {
public:
  // A hook function gets no pointer to its owner, so the constructor leaves one in active(). This
  // allows a single NameChanges at a time; a second would take over the events of the first.
  explicit NameChanges(HWND status) : status_(status) {
    active() = this;
    // Limited to name changes in this process, from any of its threads. Out of context, the calls
    // arrive on the thread that set the hook, when it takes its messages.
    hook_ = ::SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, Hook, ::GetCurrentProcessId(),
                              0, WINEVENT_OUTOFCONTEXT);
    EXPECT_NE(hook_, nullptr);
  }
  ~NameChanges() {
    // The hook goes before the pointer is cleared, and on the thread that set it, as
    // UnhookWinEvent requires.
    if (hook_) ::UnhookWinEvent(hook_);
    active() = nullptr;
  }
  // A copy would remove the same hook a second time, and active() can point to only one object.
  NameChanges(const NameChanges&) = delete;
  NameChanges& operator=(const NameChanges&) = delete;

  std::vector<std::string> names;

private:
  static NameChanges*& active() {
    static NameChanges* changes = nullptr;
    return changes;
  }
  static void CALLBACK Hook(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    NameChanges* changes = active();
    // Other windows, and parts of the status window other than its client area, announce names as
    // well; they are dropped here. The name is read when the event is delivered, so a late
    // delivery would record a later text.
    if (changes && window == changes->status_ && object == OBJID_CLIENT && child == CHILDID_SELF)
      changes->names.push_back(ReadControl(window).name);
  }

  HWND status_;
  HWINEVENTHOOK hook_ = nullptr;
};

// Out-of-context events come with the thread's messages.
void TakeMessages() {
  MSG msg;
  // PeekMessageW does not wait, so the loop ends as soon as the queue is empty.
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

TEST_F(ScreenReaderTest, TheStatusLineIsNamedByWhatItShowsAndAnnouncesEachChangeOnceAsItIsPainted) {
  Open();
  EXPECT_EQ(StatusName(), EmptyStatusName());
  NameChanges changes(Find("lblStatus"));
  const std::string folder = "C:\\a\\folder\\whose\\name\\is\\far\\too\\long\\for\\the\\status\\line\\to\\show\\it\\whole\\";
  window->View().SetStatus(folder, run::kSearchingSuffix);
  TakeMessages();
  // SetStatus() alone announces nothing, and the old name still holds until the line is painted.
  EXPECT_TRUE(changes.names.empty());
  EXPECT_EQ(StatusName(), EmptyStatusName());
  window->View().ProcessEvents();
  // Taken now, before the next text is set: the hook reads the name on delivery and would
  // otherwise find a newer one.
  TakeMessages();
  // The name must be the whole text, although the folder is too long for the line to show.
  const std::string whole = folder + std::string(run::kSearchingSuffix);
  EXPECT_EQ(StatusName(), whole);
  // The same text again is no change.
  window->View().SetStatus(folder, run::kSearchingSuffix);
  window->View().ProcessEvents();
  window->View().SetStatus("", "");
  window->View().ProcessEvents();
  TakeMessages();
  // Four calls of SetStatus() and ProcessEvents() pairs aside, two entries are expected: the first
  // text and the cleared line, with none for the repeated text.
  EXPECT_EQ(changes.names, (std::vector<std::string>{whole, EmptyStatusName()}));
}

TEST_F(ScreenReaderTest, ARunAnnouncesWhatItSearchesAndWritesAndEndsWithTheLineCleared) {
  TempTree tree;
  tree.File("in/a.txt");
  Open();
  Type("txtTarget", tree.Path("in/"));
  Type("txtSavePath", tree.Path("list"));
  // Set up after the fields are filled and before the start, so that it records the run alone.
  NameChanges changes(Find("lblStatus"));
  MessageCloser closer(window->Handle());
  Click("comStart");
  // The run is over when Click() returns, and this delivers the announcements still waiting.
  TakeMessages();
  ASSERT_EQ(closer.shown.size(), 1u);
  std::string all;
  for (const std::string& name : changes.names) all += name + "|";
  SCOPED_TRACE(all);
  // Looks at any position, because a run may announce other texts in between; only the last one
  // has a fixed place.
  const auto announced = [&](const std::string& name) {
    return std::find(changes.names.begin(), changes.names.end(), name) != changes.names.end();
  };
  EXPECT_TRUE(announced(tree.Path("in/") + "*.*" + std::string(run::kSearchingSuffix)));
  EXPECT_TRUE(announced(tree.Path("list.txt") + std::string(run::kStatusWritingTxt)));
  ASSERT_FALSE(changes.names.empty());
  // The list is known not to be empty here, which back() needs.
  EXPECT_EQ(changes.names.back(), EmptyStatusName());
}

} // namespace
} // namespace trevik::test
