// Helpers of the update-check tests: a small HTTP server on the loopback address that answers from a
// table of paths and counts the requests, recorded answers to the update dialogs, and a fixture that
// points the application's update check at the server.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <vector>

#include "gui/tools/app_tools.h"
#include "gui/tools/check_update.h"
#include "gui/tools/update_dialogs.h"

namespace corvalis {

// Lets the update check run against a local HTTP server with scripted dialogs. TestHttpServer
// looks each request up in its route table, and UpdateToolsTest points the shared AppTools object
// at that server and at RecordingUpdateDialogs for the length of one test. The server lives on the
// test's own event loop, so it answers only while the test processes events, as qWaitFor does.
// Routes have to be set before the request that needs them, and TearDown takes the settings back
// because AppTools outlives the fixture.
class TestHttpServer : public QObject {
 public:
  struct Route {
    int status = 200;
    QByteArray body;
    qint64 announcedLength = -1;  // -1: the body's length
    bool hold = false;            // never answers
  };

  TestHttpServer() {
    // Port 0 lets the system pick a free port, which Base then reads back, so test runs do not
    // compete for a fixed one.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
    });
  }

  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  void Set(const QByteArray& path, const Route& route) { routes_[path] = route; }
  // QHash::value gives 0 for a path that was never requested.
  int Requests(const QByteArray& path) const { return requests_.value(path); }
  // Counts closed connections whichever side closed them, including those the server ends itself
  // after an answer.
  int Disconnects() const { return disconnects_; }

 private:
  void Serve(QTcpSocket* socket) {
    // One buffer per connection, shared by both handlers and freed on disconnect. It is needed
    // because a request header may arrive in several pieces.
    auto* received = new QByteArray;
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
      ++disconnects_;
      delete received;
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
      received->append(socket->readAll());
      // A blank line ends the header; until it is there, the handler waits for more data.
      if (!received->contains("\r\n\r\n")) return;
      // For "GET /a HTTP/1.1" the parts are "GET", "/a" and "HTTP/1.1", so the path is part 1.
      const QList<QByteArray> first = received->left(received->indexOf("\r\n")).split(' ');
      const QByteArray path = first.size() > 1 ? first[1] : QByteArray();
      received->clear();
      // Counted before the route is looked up, so unknown and held paths count as well.
      ++requests_[path];
      const auto it = routes_.constFind(path);
      const Route route = it == routes_.constEnd() ? Route{404, "not here", -1, false} : it.value();
      // The connection stays open without an answer, so a test can close or cancel while the
      // request is still running.
      if (route.hold) return;
      // With a body of 10 bytes and announcedLength 100, the header promises 100 but only 10
      // follow before the connection closes, which makes a cut-off download.
      const qint64 length = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
      QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) +
                         " Answer\r\nContent-Type: text/plain\r\n" +
                         "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
      reply += route.body;
      socket->write(reply);
      // Closes only after the pending bytes have been written, so the reply is not cut short.
      socket->disconnectFromHost();
    });
  }

  QTcpServer server_;
  QHash<QByteArray, Route> routes_;
  QHash<QByteArray, int> requests_;
  int disconnects_ = 0;
};

class RecordingUpdateDialogs : public UpdateDialogs {
 public:
  std::vector<QString> messages;
  std::vector<ArchiveSaveRequest> saveRequests;
  QString answer;  // empty: the save dialog is cancelled

  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  QString ChooseArchiveFile(QWidget*, const ArchiveSaveRequest& request) override {
    // Recorded before the answer is given, so a cancelled dialog leaves its request behind too.
    saveRequests.push_back(request);
    return answer;
  }
};

inline constexpr char kInfoPath[] = "/tools/DododOzer_Corvalis.txt";

// An update information file naming the archive `name` in the folder `folder`.
inline QByteArray InfoBody(const QString& folder, const QString& name, const QByteArray& version) {
  return "[Path]\n" + folder.toUtf8() + "\n[Name]\n" + name.toUtf8() + "\n[Version]\n" + version +
         "\n[Feature]\nFaster XML writer\nAutomator index file\n[BugFixs]\nPing frame kept after reload\n";
}

class UpdateToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppTools& tools = Tools();
    tools.SetDialogs(&dialogs_);
    tools.SetBaseAddress(server_.Base());
    tools.SetAllowLoopbackHttp(true);
    // Keeps a proxy configured on the machine from catching the requests to the loopback address.
    tools.Network().setProxy(QNetworkProxy::NoProxy);
  }
  void TearDown() override {
    AppTools& tools = Tools();
    // The windows go first, then the running downloads are waited for, and only then are the
    // dialogs detached. Deleting a null pointer does nothing, so a test need not have opened
    // either window.
    delete tools.CheckUpdateWindow();
    delete tools.AboutWindow();
    // EXPECT, not ASSERT: after a timeout the resets below still have to run, or the next test
    // would inherit this server's address and dialogs.
    EXPECT_TRUE(QTest::qWaitFor([&tools] { return tools.DownloadsRunning() == 0; }, 10000));
    tools.SetDialogs(nullptr);
    tools.SetBaseAddress(QString());
    tools.SetAllowLoopbackHttp(false);
    tools.SetDownloadLimit(AppTools::kDefaultDownloadLimit);
  }

  static AppTools& Tools() { return AppTools::Instance(); }

  // Opens the window and waits for its request to end.
  CheckUpdate* OpenAnswered() {
    CheckUpdate* window = Tools().ShowCheckUpdate();
    EXPECT_TRUE(QTest::qWaitFor([window] { return !window->RequestRunning(); }, 10000));
    QCoreApplication::processEvents();
    return window;
  }

  template <class T>
  static T* Find(QWidget* window, const char* name) {
    // A missing widget is reported by name, but the null pointer is still returned to the caller.
    T* widget = window->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  TestHttpServer server_;
  RecordingUpdateDialogs dialogs_;
};

}  // namespace corvalis
