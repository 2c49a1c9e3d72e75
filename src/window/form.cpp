// The form of frmMain as data: look-ups by name and by the window operations' boxes.
#include "window/form.h"


namespace trevik::window {

namespace {

constexpr bool InTabOrder() {
  for (std::size_t i = 0; i < kForm.size(); ++i)
    if (static_cast<std::size_t>(kForm[i].id) != i) return false;
  return true;
}
// Control() indexes the table by id: a row out of place would hand one
// control another's place and caption.
static_assert(InTabOrder(), "kForm must list the controls in the order of ControlId");
// The window starts with the caption that every run goes back to.
static_assert(Control(ControlId::comEnd).caption == run::kCaptionExit);

// The lists of the boxes hold every box of its kind, in tab order.
template <typename Box, std::size_t N>
constexpr bool ListsEveryBox(const std::array<Box, N>& boxes, ControlKind kind) {
  std::size_t next = 0;
  for (const FormControl& row : kForm) {
    if (row.kind != kind) continue;
    if (next == N || ControlOf(boxes[next]) != row.id) return false;
    ++next;
  }
  return next == N;
}
static_assert(ListsEveryBox(kTextBoxes, ControlKind::TextBox));
static_assert(ListsEveryBox(kCheckBoxes, ControlKind::CheckBox));

} // namespace

std::optional<ControlId> FindControl(std::string_view name) {
  for (const FormControl& row : kForm)
    if (row.name == name) return row.id;
  return std::nullopt;
}

} // namespace trevik::window
