#pragma once

#include <QString>

/** Result codes the automation layer and its servers produce, with the values Windows gives them.
 */
namespace AutomationCode {
inline constexpr quint32 NoInterface = 0x80004002;
inline constexpr quint32 Unspecified = 0x80004005;
inline constexpr quint32 AccessDenied = 0x80070005;
inline constexpr quint32 OutOfMemory = 0x8007000E;
inline constexpr quint32 InvalidArgument = 0x80070057;
inline constexpr quint32 MemberNotFound = 0x80020003;
inline constexpr quint32 TypeMismatch = 0x80020005;
inline constexpr quint32 UnknownName = 0x80020006;
inline constexpr quint32 BadParameterCount = 0x8002000E;
inline constexpr quint32 InvalidClassString = 0x800401F3;
inline constexpr quint32 ServerExecutionFailed = 0x80080005;
} // namespace AutomationCode

/**
 * The system's text for a result code, as it stands in messages (no trailing full stop), or an
 * empty text when there is none for the code. Throws nothing.
 */
QString automationCodeText(quint32 code);

/**
 * The message for a failure known only by its result code: the code's text, or "OLE error %.8X"
 * with the code in eight upper-case hexadecimal digits when there is no text. Throws nothing.
 */
QString automationCodeMessage(quint32 code);
