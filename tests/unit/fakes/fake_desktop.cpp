#include "fakes/fake_desktop.h"

#include <algorithm>

#include "ui/handlers.h"

namespace qv::testing {

FakeDesktop::FakeDesktop() : saved_(Installed()), savedMarker_(LastLinkMarker) {
  Services& services = Installed();
  services.desktop = this;
  services.clock = &clock;
  services.runResolution = [this](const Text& shareId, const Text& code) {
    resolutions.emplace_back(shareId, code);
    events.push_back("resolve: " + shareId + " " + code);
  };
  LastLinkMarker.clear();
  ResetIntakes();
  onLinkBoxChanged = [] { OnLinkTextChanged(); };
}

FakeDesktop::~FakeDesktop() {
  ResetIntakes();
  Installed() = saved_;
  LastLinkMarker = savedMarker_;
}

namespace {

Text* BoxText(FakeDesktop& d, Control control) {
  switch (control) {
    case Control::编辑框1: return &d.linkBox;
    case Control::编辑框2: return &d.helpBox;
    case Control::编辑框3: return &d.logBox;
    default: return nullptr;
  }
}

}  // namespace

PropertyValue FakeDesktop::GetProperty(Control control, Property property) {
  switch (property) {
    // A control shows only inside a shown window, as IsWindowVisible says.
    case Property::Visible:
      return visible && (control == Control::主窗口 || hiddenControls.count(control) == 0);
    case Property::Checked: return control == Control::选择框1 && checked;
    case Property::Content: {
      Text* box = BoxText(*this, control);
      return box != nullptr ? *box : Text{};
    }
  }
  return Text{};
}

void FakeDesktop::SetProperty(Control control, Property property, const PropertyValue& value) {
  // A value of the wrong type is ignored, as the real services ignore it.
  const bool* flag = std::get_if<bool>(&value);
  const Text* text = std::get_if<Text>(&value);
  if (property == Property::Visible && flag != nullptr) {
    if (control != Control::主窗口) {
      if (*flag) {
        hiddenControls.erase(control);
      } else {
        hiddenControls.insert(control);
      }
      return;
    }
    visible = *flag;
    events.push_back(visible ? "show window" : "hide window");
    return;
  }
  if (property == Property::Checked && control == Control::选择框1 && flag != nullptr) {
    checked = *flag;
    return;
  }
  if (property != Property::Content || text == nullptr) return;
  Text* box = BoxText(*this, control);
  if (box == nullptr) return;
  *box = *text;
  events.push_back(std::string(control == Control::编辑框1 ? "set 编辑框1: " : "set box: ") + *box);
  // The real box raises its changed event once per write, also for the same text.
  if (control == Control::编辑框1 && onLinkBoxChanged) onLinkBoxChanged();
}

void FakeDesktop::ShowMessage(const Text& text) {
  messages.push_back(text);
  events.push_back("message: " + text);
  if (whileMessageOpen) whileMessageOpen(text);
}

void FakeDesktop::SetTrayIcon(bool withImage, const Text& tooltip) {
  // 62 bytes at most, and never the first half of a double-byte character.
  std::size_t end = 0;
  while (end < tooltip.size()) {
    const std::size_t width = static_cast<unsigned char>(tooltip[end]) >= 0x80 ? 2 : 1;
    if (end + width > 62) break;
    end += width;
  }
  Text cut = tooltip.substr(0, std::min(end, tooltip.size()));
  trayCalls.push_back({withImage, withImage ? cut : Text{}});
  events.push_back(withImage ? "tray: " + cut : std::string("tray removed"));
}

void FakeDesktop::SetClipboardText(const Text& text) {
  clipboard = text;
  clipboardHasText = !text.empty();
  ++clipboardWrites;
  events.push_back("set clipboard: " + text);
  if (onClipboardNotification) onClipboardNotification();
}

void FakeDesktop::ClearClipboard() {
  clipboard.clear();
  clipboardHasText = false;
  ++clipboardClears;
  events.push_back("clear clipboard");
  if (onClipboardNotification) onClipboardNotification();
}

std::optional<Text> FakeDesktop::GetClipboardText() {
  ++clipboardReads;
  if (clipboardHeldElsewhere) return std::nullopt;
  return clipboardHasText ? clipboard : Text{};
}

void FakeDesktop::StartClipboardListener() {
  ++listenerStarts;
  events.push_back("start clipboard listener");
}

void FakeDesktop::StopClipboardListener() {
  ++listenerStops;
  events.push_back("stop clipboard listener");
}

void FakeDesktop::AppendEditText(Control editBox, const Text& text) {
  Text* box = BoxText(*this, editBox);
  if (box == nullptr) return;
  *box += text;
  if (editBox == Control::编辑框3) {
    std::size_t arrow = text.find("]->");
    events.push_back("log: " + (arrow == Text::npos ? text : text.substr(arrow + 3)));
  }
}

void FakeDesktop::OpenUrl(const Text& url) {
  openedUrls.push_back(url);
  events.push_back("open: " + url);
}

void FakeDesktop::ProcessPendingEvents() {
  ++pendingEventCalls;
  if (onPendingEvents) onPendingEvents();
}

void FakeDesktop::ExitProgram(int code) {
  exitRequests.push_back(code);
  events.push_back("exit " + std::to_string(code));
}

std::vector<Text> FakeDesktop::LogEntries() const {
  std::vector<Text> entries;
  std::size_t pos = 0;
  while ((pos = logBox.find("\r\n[", pos)) != Text::npos) {
    std::size_t next = logBox.find("\r\n[", pos + 3);
    entries.push_back(logBox.substr(pos + 2, next == Text::npos ? Text::npos : next - pos - 2));
    pos = next == Text::npos ? logBox.size() : next;
  }
  return entries;
}

std::vector<Text> FakeDesktop::LogMessages() const {
  std::vector<Text> result;
  for (const Text& entry : LogEntries()) {
    std::size_t arrow = entry.find("]->");
    result.push_back(arrow == Text::npos ? entry : entry.substr(arrow + 3));
  }
  return result;
}

}  // namespace qv::testing
