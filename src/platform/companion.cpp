// The companion transport outside Windows: a per-user local socket named after
// the companion's window title. Each request is one connection carrying one
// frame; the companion answers with a short acknowledgement once it has taken
// the record. See docs/companion-protocol.md.
#ifndef _WIN32

#include "platform/companion.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>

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

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, Remaining(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// A plain Unix-domain stream socket: the editor needs nothing more of the
// transport, and leaving Qt Network out spares every start of the editor its
// libraries. The socket is never inherited by a program the editor starts.
class Connection {
 public:
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }

  // A missing socket file, or one nobody listens on, fails at once; a
  // companion whose queue of connections is full is retried until the deadline.
  bool Open(const std::string& path, const QDeadlineTimer& deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    for (;;) {
      if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
      }
      if (errno == EINTR) continue;
      if (errno == EINPROGRESS) {
        int error = 0;
        socklen_t size = sizeof error;
        return WaitFor(fd_, POLLOUT, deadline) &&
               ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
      }
      if (errno != EAGAIN || deadline.hasExpired()) return false;
      pollfd none{-1, 0, 0};
      ::poll(&none, 1, std::min(10, Remaining(deadline)));
    }
  }

  bool Send(const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
      // MSG_NOSIGNAL: a companion that went away must not end the editor.
      const ssize_t n = ::send(fd_, bytes.constData() + sent,
                               static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
      if (n > 0) {
        sent += n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!WaitFor(fd_, POLLOUT, deadline)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Up to `size` bytes: fewer when the companion closes or the deadline passes.
  QByteArray Receive(int size, const QDeadlineTimer& deadline) {
    QByteArray bytes(size, '\0');
    qsizetype got = 0;
    while (got < size) {
      const ssize_t n = ::recv(fd_, bytes.data() + got, static_cast<std::size_t>(size - got), 0);
      if (n > 0) {
        got += n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!WaitFor(fd_, POLLIN, deadline)) break;
      } else {
        break;  // closed, or failed
      }
    }
    bytes.truncate(got);
    return bytes;
  }

 private:
  int fd_ = -1;
};

// Connects to the companion, sends `frame` and waits for the acknowledgement,
// all within `waitMs`. A missing socket or one nobody listens on fails at once.
bool Exchange(const std::string& title, const QByteArray& frame, int waitMs) {
  const std::string endpoint = CompanionEndpoint(title);
  if (endpoint.empty()) return false;
  const QDeadlineTimer deadline(waitMs);
  Connection connection;
  if (!connection.Open(endpoint, deadline) || !connection.Send(frame, deadline)) return false;
  const QByteArray reply = connection.Receive(kReplySize, deadline);
  return reply.size() == kReplySize && reply.startsWith(QByteArray(kReplyMagic, 4));
}

}  // namespace

std::string CompanionEndpoint(const std::string& title) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return {};
  return QString(folder + QLatin1Char('/') + QString::fromStdString(title)).toStdString();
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
