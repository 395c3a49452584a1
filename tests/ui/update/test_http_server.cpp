/*
 * Serves fixed HTTP replies to the download tests. The constructor listens on the given address
 * with a port the system picks; OnConnection takes each incoming socket and collects its bytes
 * until the request header ends; Answer then logs the request target, looks up the route by path
 * and writes the status line, headers and body. Routes and the request log live in the object, so
 * a test sets routes before the client connects and reads requests() afterwards. A route can send
 * a Location header, announce a Content-Length other than its body size, or keep the connection
 * open after the body.
 */
#include "ui/update/test_http_server.h"

#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace vek::test {

CTestHttpServer::CTestHttpServer(const QHostAddress& address) : m_address(address) {
  connect(&m_server, &QTcpServer::newConnection, this, &CTestHttpServer::OnConnection);
  // Port 0 lets the system choose a free port; if listening fails, port() returns 0, which the
  // tests check.
  m_server.listen(address, 0);
}

QString CTestHttpServer::Url(const QString& path) const {
  QUrl url;
  url.setScheme(QStringLiteral("http"));
  url.setHost(m_address.toString());
  url.setPort(port());
  // The path is appended to the string instead of set through QUrl, so a query in it stays as
  // written.
  return url.toString() + path;
}

bool CTestHttpServer::WasRequested(const QString& path) const {
  for (const QString& target : m_requests) {
    // A target matches when equal to path or when it is path followed by a query:
    // "/version?type=vek" matches "/version", "/versions" does not.
    if (target == path || target.startsWith(path + QLatin1Char('?'))) return true;
  }
  return false;
}

void CTestHttpServer::OnConnection() {
  // One newConnection signal can stand for several connections, so every pending one is taken.
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    socket->setParent(this);
    // The buffer is shared with the lambda so bytes from several readyRead calls add up until the
    // header is whole.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      // Only the request line is used; the other header lines are dropped along with it.
      const QByteArray requestLine = buffer->left(buffer->indexOf("\r\n"));
      // The header and its blank line are removed, so bytes of a further request on the same
      // socket stay for the next pass.
      buffer->remove(0, end + 4);
      Answer(socket, requestLine);
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void CTestHttpServer::Answer(QTcpSocket* socket, const QByteArray& requestLine) {
  const QList<QByteArray> parts = requestLine.split(' ');
  // A request line with fewer than two words gives an empty target, which has no route and is
  // answered with 404.
  const QString target = parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
  m_requests.append(target);
  // Routes are keyed by path alone, so the query is cut off before the lookup.
  const QString path = target.section(QLatin1Char('?'), 0, 0);
  const auto found = m_routes.constFind(path);
  const Route route = found != m_routes.constEnd() ? *found : Route{404, "not found", {}, -1, false};

  // The reason phrase is always "Status"; clients are expected to go by the code.
  QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
  head +=
      "Content-Length: " + QByteArray::number(route.announcedLength >= 0 ? route.announcedLength : route.body.size()) +
      "\r\n";
  if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket->write(head);
  socket->write(route.body);
  // A stalled route leaves the socket open, so a client waiting for the announced length never
  // sees the reply end.
  if (!route.stall) socket->disconnectFromHost();
}

}  // namespace vek::test
