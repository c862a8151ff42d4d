// The companion transport outside Windows: a per-user local socket named after
// the companion's window title. Each request is one connection carrying one
// frame; the companion answers with a short acknowledgement once it has taken
// the record. See docs/companion-protocol.md.
#ifndef _WIN32

#include "platform/companion.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QString>
#include <algorithm>

namespace tesmo {

namespace {

constexpr char kRequestMagic[4] = {'K', 'V', 'C', 'D'};
constexpr char kReplyMagic[4] = {'K', 'V', 'O', 'K'};
constexpr int kReplySize = 12;

void PutLe(QByteArray& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray Frame(std::uint32_t message, std::uint64_t windowId, std::uint64_t dwData,
                 const QByteArray& data) {
  QByteArray frame;
  frame.append(kRequestMagic, 4);
  PutLe(frame, message, 4);
  PutLe(frame, windowId, 8);
  PutLe(frame, dwData, 8);
  PutLe(frame, static_cast<std::uint64_t>(data.size()), 4);
  frame.append(data);
  return frame;
}

int Remaining(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// Connects to the companion, sends `frame` and waits for the acknowledgement,
// all within `waitMs`. A missing socket or one nobody listens on fails at once.
bool Exchange(const std::string& title, const QByteArray& frame, int waitMs) {
  const QString endpoint = QString::fromStdString(CompanionEndpoint(title));
  if (endpoint.isEmpty()) return false;
  QDeadlineTimer deadline(waitMs);
  QLocalSocket socket;
  socket.connectToServer(endpoint, QIODevice::ReadWrite);
  if (socket.state() != QLocalSocket::ConnectedState &&
      !socket.waitForConnected(Remaining(deadline))) {
    return false;
  }
  socket.write(frame);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(Remaining(deadline))) return false;
  }
  QByteArray reply;
  while (reply.size() < kReplySize) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining(deadline))) break;
    reply.append(socket.read(kReplySize - reply.size()));
  }
  socket.abort();
  return reply.size() == kReplySize && reply.startsWith(QByteArray(kReplyMagic, 4));
}

}  // namespace

std::string CompanionEndpoint(const std::string& title) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  return (folder + QLatin1Char('/') + QString::fromStdString(title)).toStdString();
}

bool ActivateWindowByTitle(const std::string& title, std::uint64_t ownWindowId, int waitMs) {
  return Exchange(title, Frame(kMessageActivate, ownWindowId, 0, {}), waitMs);
}

bool SendToHost(const std::string& title, const std::string& text, std::uint64_t ownWindowId,
                int waitMs) {
  // The text goes in the system's 8-bit encoding with its terminating zero,
  // which cbData counts.
  QByteArray data = QString::fromStdString(text).toLocal8Bit();
  data.append('\0');
  return Exchange(title, Frame(kMessageCopyData, ownWindowId, 0, data), waitMs);
}

}  // namespace tesmo

#endif  // !_WIN32
