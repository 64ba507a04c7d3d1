// A recording stand-in for the desktop services, with the clock and the resolution
// seam beside it. Install() puts all three into the run-wide services and puts the
// previous ones back on destruction.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace qv::testing {

class FakeClock final : public Clock {
 public:
  DateTime now{2026, 12, 12, 9, 5, 3};
  DateTime Now() override { return now; }
  void Set(int hour, int minute, int second) { now.hour = hour, now.minute = minute, now.second = second; }
};

// A document that keeps every write.
class FakeDocument final : public Document {
 public:
  std::vector<Text> writes;
  std::vector<Text> replacements;
  void Write(const Text& text) override { writes.push_back(text); }
  // Each replacement, in order; the last is what the box shows.
  void Replace(const Text& markup) override { replacements.push_back(markup); }
};

struct TrayCall {
  bool withImage;
  Text tooltip;
};

class FakeDesktop final : public DesktopServices {
 public:
  FakeDesktop();
  ~FakeDesktop() override;

  // State a user would see.
  Text linkBox;           // 编辑框1
  Text helpBox;           // 编辑框2
  Text logBox;            // 编辑框3
  bool checked = true;    // 选择框1
  bool visible = true;    // 主窗口
  std::set<Control> hiddenControls;  // the controls hidden themselves
  bool clipboardHasText = false;
  Text clipboard;
  // Another program holds the clipboard open: reads fail until this is cleared.
  bool clipboardHeldElsewhere = false;
  int clipboardReads = 0;  // GetClipboardText calls, failed ones included
  std::vector<Text> messages;           // ShowMessage texts, in order
  std::vector<TrayCall> trayCalls;
  std::vector<int> exitRequests;
  std::vector<Text> openedUrls;
  int clipboardClears = 0;
  int clipboardWrites = 0;
  int listenerStarts = 0;
  int listenerStops = 0;
  int pendingEventCalls = 0;
  std::shared_ptr<FakeDocument> document = std::make_shared<FakeDocument>();  // null: no document
  FakeClock clock;

  // Everything that happened, one line each ("message: ...", "log: ...",
  // "set 编辑框1: ...", "clear clipboard", ...), to check the order of effects.
  std::vector<std::string> events;

  // Runs for each content write of 编辑框1, synchronously, once per write; defaults
  // to the link intake's handler.
  std::function<void()> onLinkBoxChanged;
  // Runs inside ShowMessage before it returns (events dispatched meanwhile).
  std::function<void(const Text& message)> whileMessageOpen;
  // Runs after each change of the clipboard through SetClipboardText or
  // ClearClipboard, synchronously, as the listener's WM_CLIPBOARDUPDATE would. Empty
  // by default; clipboard tests bind it to OnClipboardNotification.
  std::function<void()> onClipboardNotification;
  // Runs inside ProcessPendingEvents.
  std::function<void()> onPendingEvents;
  // Receives what the recognizer hands to the resolution run.
  std::vector<std::pair<Text, Text>> resolutions;

  // The log box's entries: the text after each "\r\n", in order.
  [[nodiscard]] std::vector<Text> LogEntries() const;
  // The messages of the log entries (after "]->").
  [[nodiscard]] std::vector<Text> LogMessages() const;

  PropertyValue GetProperty(Control control, Property property) override;
  void SetProperty(Control control, Property property, const PropertyValue& value) override;
  void ShowMessage(const Text& text) override;
  void SetTrayIcon(bool withImage, const Text& tooltip) override;
  bool ClipboardHasText() override { return clipboardHasText && !clipboard.empty(); }
  std::optional<Text> GetClipboardText() override;
  void SetClipboardText(const Text& text) override;
  void ClearClipboard() override;
  void StartClipboardListener() override;
  void StopClipboardListener() override;
  void AppendEditText(Control editBox, const Text& text) override;
  std::shared_ptr<Document> BrowserDocument() override { return document; }
  void OpenUrl(const Text& url) override;
  void ProcessPendingEvents() override;
  void ExitProgram(int code) override;

 private:
  Services saved_;
  Text savedMarker_;
};

}  // namespace qv::testing
