#ifndef VANTREL_PICTURE_XML_TEXT_H_
#define VANTREL_PICTURE_XML_TEXT_H_

#include <string>
#include <string_view>

/// Appends `text` to `out` as XML character data, fit for an element's
/// content and for an attribute value in either kind of quotes: '&', '<',
/// '>', '"' and '\'' become references. Valid UTF-8 passes through
/// unchanged (a file name holds whatever its file system allows); what XML
/// can't hold in a document becomes U+FFFD, the replacement character:
/// every byte of a sequence that is not UTF-8 (overlong, a surrogate,
/// beyond U+10FFFF, cut short), the control characters other than tab,
/// line feed and carriage return, and U+FFFE and U+FFFF.
void AppendXmlText(std::string& out, std::string_view text);

#endif  // VANTREL_PICTURE_XML_TEXT_H_
