#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace morvantide::app {

// Keeps one running application per user: the first start listens on a local socket in the
// user's private runtime folder; a later start finds it there, hands it its arguments (which say
// what to show) and ends. Only the user can reach the folder, so only the user's own starts are
// heard.
class SingleInstanceGuard final : public QObject {
  Q_OBJECT

 public:
  // The socket in $XDG_RUNTIME_DIR (or the private folder Qt makes when it is unset).
  static QString defaultSocketPath();

  explicit SingleInstanceGuard(QString socketPath, QObject* parent = nullptr);
  ~SingleInstanceGuard() override;

  // What a later start asks of the running instance.
  enum class HandOver { showWindow, leaveAsIs };

  // Takes the socket for this process, or hands over to the process that holds it. Returns true
  // when another instance is running (and, with HandOver::showWindow, was asked to show itself
  // as `arguments`, this start's without the program, say): this one should end. Otherwise this
  // process listens from now on (or, should listening fail, runs unguarded).
  bool handOverOrListen(HandOver request = HandOver::showWindow, const QStringList& arguments = {});
  bool isListening() const { return listening_ >= 0; }

  // The message a later start without arguments sends; one with arguments follows the word with a
  // blank and the arguments as a JSON array of strings, on the same line.
  static constexpr const char* activateMessage = "activate\n";

 signals:
  // A later start, with these arguments, asked this instance to show itself.
  void activationRequested(const QStringList& arguments);

 private:
  bool handOver(HandOver request, const QStringList& arguments);
  // Starts listening on the socket, replacing a file left in its place; false when it cannot.
  bool listen();
  void acceptConnections();

  QString socketPath_;
  // The listening socket, or -1. The socket is a plain local socket read through the event loop:
  // the toolkit's network library would be loaded at every start for this alone.
  int listening_ = -1;
};

}  // namespace morvantide::app
