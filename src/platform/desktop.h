// Window-system services that the logic calls. Everything runs on the window's
// thread. The Windows implementation lives in win32/; tests use a recording fake.
#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "text/text.h"

namespace qv {

// Controls by their form names; 主窗口 is the main window itself.
enum class Control { 主窗口, 编辑框1, 编辑框2, 编辑框3, 选择框1, 超文本浏览框1 };

// Visible: the main window shown or hidden. Content: an edit box's text.
// Checked: 选择框1 ticked.
enum class Property { Visible, Content, Checked };

// bool for Visible and Checked, Text for Content.
using PropertyValue = std::variant<bool, Text>;

// A document object of the browser box, held for the length of one run.
class Document {
 public:
  virtual ~Document() = default;
  // Calls the document's write method with the text (code page 936).
  virtual void Write(const Text& text) = 0;
  // Replaces all that the box shows with the markup: the document opened anew,
  // written once and closed.
  virtual void Replace(const Text& markup) = 0;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;

  virtual PropertyValue GetProperty(Control control, Property property) = 0;
  // A Content write raises the box's changed handler exactly once, after the text is
  // in place and before this returns, also when the text does not change.
  virtual void SetProperty(Control control, Property property, const PropertyValue& value) = 0;

  // Task-modal box titled "信息：" with one OK button; returns when closed, while
  // window messages keep being dispatched.
  virtual void ShowMessage(const Text& text) = 0;

  // withImage: add or replace the window's one tray icon (TrayIconImage) with the
  // tooltip, cut to 62 bytes. Without image: remove it.
  virtual void SetTrayIcon(bool withImage, const Text& tooltip) = 0;

  // Whether the clipboard holds text; asked without opening it.
  virtual bool ClipboardHasText() = 0;
  // One attempt, never waiting: nullopt when another program holds the clipboard
  // open, empty when it holds no text.
  virtual std::optional<Text> GetClipboardText() = 0;
  virtual void SetClipboardText(const Text& text) = 0;
  virtual void ClearClipboard() = 0;
  // Adds the main window to the system's clipboard listeners: each change of the
  // clipboard then raises the desktop's clipboard notification on the window thread.
  virtual void StartClipboardListener() = 0;
  // Removes it again; no notification comes from then on.
  virtual void StopClipboardListener() = 0;

  // Caret to the end, the text put there as an edit that cannot be undone, whatever
  // the user had selected. The end is scrolled into view only when it was in view:
  // a user who scrolled up to read stays where they were.
  virtual void AppendEditText(Control editBox, const Text& text) = 0;

  // The browser box's current document, or none.
  virtual std::shared_ptr<Document> BrowserDocument() = 0;

  virtual void OpenUrl(const Text& url) = 0;

  // Dispatches queued window messages until the queue is empty or its next message
  // is WM_QUIT, which stays queued.
  virtual void ProcessPendingEvents() = 0;

  // Stops event handling, runs the exit routine and ends the process. The real one
  // does not return; a fake records the request and returns.
  virtual void ExitProgram(int code) = 0;
};

// Writes through the document's write method; nothing without a document.
void DocumentWrite(Document* document, const Text& text);

// Typed shorthands over GetProperty/SetProperty.
[[nodiscard]] Text GetContent(DesktopServices& desktop, Control box);
void SetContent(DesktopServices& desktop, Control box, const Text& text);
[[nodiscard]] bool GetFlag(DesktopServices& desktop, Control control, Property property);

}  // namespace qv
