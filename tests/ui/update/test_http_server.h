#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace vek::test {

// A small HTTP/1.1 server on a loopback address for the download tests: each path answers with a
// fixed status and body; a route may announce more bytes than it sends and then stall, or redirect.
class CTestHttpServer : public QObject {
  Q_OBJECT
 public:
  struct Route {
    int status = 200;
    QByteArray body;
    QByteArray location;          // sent as "Location" (for a redirect status)
    qint64 announcedLength = -1;  // Content-Length to announce; -1: the body's size
    bool stall = false;           // send the body, then keep the connection open without finishing
  };

  explicit CTestHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));

  quint16 port() const { return m_server.serverPort(); }
  QString Url(const QString& path) const;
  void SetRoute(const QString& path, const Route& route) { m_routes.insert(path, route); }
  void SetBody(const QString& path, const QByteArray& body) { m_routes.insert(path, Route{200, body, {}, -1, false}); }
  // Request targets (path and query) in the order they came.
  const QList<QString>& requests() const { return m_requests; }
  bool WasRequested(const QString& path) const;

 private:
  void OnConnection();
  void Answer(class QTcpSocket* socket, const QByteArray& requestLine);

  QTcpServer m_server;
  QHostAddress m_address;
  QHash<QString, Route> m_routes;
  QList<QString> m_requests;
};

}  // namespace vek::test
