/*
 * Packs frame numbers as drag data behind a random token and a line break, and gives the text back
 * only when the token is the one drawn in this process.
 */
#include "gui/eventlist/captured_drag.h"

#include <QByteArray>
#include <QMimeData>
#include <QRandomGenerator>

#include "core/checker/captured_commands.h"

namespace corvalis {

namespace {

// The token of this run: drawn once, never changed.
const QByteArray& RunToken() {
  // Four 64-bit numbers in hexadecimal. Hex digits contain no line break, so the first one in the
  // data marks where the token ends.
  static const QByteArray token = [] {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) bytes += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return bytes;
  }();
  return token;
}

}  // namespace

QMimeData* MakeCapturedFramesMimeData(std::span<const int64_t> frames) {
  auto* data = new QMimeData();
  const std::string text = CapturedFramesText(frames);
  data->setData(QString::fromLatin1(kCapturedFramesMimeType),
                RunToken() + '\n' + QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return data;
}

// Data without a line break is refused too; an empty text after a matching token gives an empty
// string, not nullopt.
std::optional<std::string> CapturedFramesTextOf(const QMimeData* data) {
  const QString type = QString::fromLatin1(kCapturedFramesMimeType);
  if (data == nullptr || !data->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = data->data(type);
  const qsizetype end = bytes.indexOf('\n');
  if (end < 0 || bytes.left(end) != RunToken()) return std::nullopt;
  const QByteArray text = bytes.mid(end + 1);
  return std::string(text.constData(), static_cast<size_t>(text.size()));
}

}  // namespace corvalis
