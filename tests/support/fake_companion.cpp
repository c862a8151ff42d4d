// A stand-in for the companion map program, for tests: listens where the
// companion listens ($XDG_RUNTIME_DIR/<title>) and prints one line per request
// it receives, then acknowledges it. The socket path is worked out here on its
// own, from the protocol document, not with the editor's code.
//
//   fake_companion [--title TITLE] [--hang]
//
// Prints "listening <path>" once ready. Each request prints
//   activate wparam=<hex> dwData=<n> cbData=<n> data=<hex bytes>
//   copydata wparam=<hex> dwData=<n> cbData=<n> data=<hex bytes>
// (or "unknown message=<hex> ..."). With --hang it stops handling anything once
// listening, like a program whose window no longer responds.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kHeaderSize = 28;
constexpr std::uint32_t kMaxData = 65536;

std::uint64_t GetLe(const QByteArray& b, int at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

void Handle(QLocalSocket* socket) {
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  auto pending = std::make_shared<QByteArray>();
  QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, pending] {
    QByteArray& buffer = *pending;
    buffer.append(socket->readAll());
    if (buffer.size() < kHeaderSize) return;
    if (!buffer.startsWith("KVCD")) {
      std::printf("bad-magic\n");
      std::fflush(stdout);
      socket->abort();
      return;
    }
    const auto cbData = static_cast<std::uint32_t>(GetLe(buffer, 24, 4));
    if (cbData > kMaxData) {
      std::printf("too-large cbData=%u\n", cbData);
      std::fflush(stdout);
      socket->abort();
      return;
    }
    if (buffer.size() < kHeaderSize + static_cast<int>(cbData)) return;
    const auto message = static_cast<std::uint32_t>(GetLe(buffer, 4, 4));
    const char* kind = message == 0x4A ? "copydata" : message == 0x01 ? "activate" : "unknown";
    QByteArray data = buffer.mid(kHeaderSize, cbData);
    std::printf("%s message=0x%x wparam=0x%llx dwData=%llu cbData=%u data=%s\n", kind, message,
                static_cast<unsigned long long>(GetLe(buffer, 8, 8)),
                static_cast<unsigned long long>(GetLe(buffer, 16, 8)), cbData,
                data.toHex(' ').constData());
    std::fflush(stdout);
    buffer.remove(0, kHeaderSize + static_cast<int>(cbData));
    QByteArray reply("KVOK");
    reply.append(8, '\0');  // the result, which the editor does not use
    socket->write(reply);
    socket->flush();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString title = QStringLiteral("Kelvane[purlo softZelvo]");
  bool hang = false;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--hang")) {
      hang = true;
    } else if (args[i] == QLatin1String("--title") && i + 1 < args.size()) {
      title = args[++i];
    } else {
      std::fprintf(stderr, "usage: fake_companion [--title TITLE] [--hang]\n");
      return 2;
    }
  }
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) {
    std::fprintf(stderr, "fake_companion: XDG_RUNTIME_DIR is not set\n");
    return 2;
  }
  const QString path = runtime + QLatin1Char('/') + title;
  QLocalServer server;
  QLocalServer::removeServer(path);
  if (!server.listen(path)) {
    std::fprintf(stderr, "fake_companion: cannot listen on %s: %s\n", qPrintable(path),
                 qPrintable(server.errorString()));
    return 1;
  }
  std::printf("listening %s\n", qPrintable(path));
  std::fflush(stdout);
  if (hang) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server] {
    while (QLocalSocket* socket = server.nextPendingConnection()) Handle(socket);
  });
  return app.exec();
}
