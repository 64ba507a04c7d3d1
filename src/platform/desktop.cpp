#include "platform/desktop.h"

namespace qv {

void DocumentWrite(Document* document, const Text& text) {
  if (document != nullptr) document->Write(text);
}

Text GetContent(DesktopServices& desktop, Control box) {
  PropertyValue value = desktop.GetProperty(box, Property::Content);
  if (const Text* text = std::get_if<Text>(&value)) return *text;
  return {};
}

void SetContent(DesktopServices& desktop, Control box, const Text& text) {
  desktop.SetProperty(box, Property::Content, text);
}

bool GetFlag(DesktopServices& desktop, Control control, Property property) {
  PropertyValue value = desktop.GetProperty(control, property);
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  return false;
}

}  // namespace qv
