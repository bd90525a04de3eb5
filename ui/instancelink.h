#pragma once
// Every window of the program runs in its own process (New starts one), so
// Quit reaches the other windows through a local socket each of them
// listens on. The sockets live in one folder of the user's runtime
// directory; a socket whose process has died is removed when found.
//
// The windows are asked one after another, never all at once, so the user
// answers one unsaved-changes question at a time; a Cancel in any of them
// stops the quit there.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;
class QLocalSocket;

class TInstanceLink : public QObject
{
    Q_OBJECT
public:
    // Listens in Folder (made when missing); an empty Folder means the
    // user's runtime folder.
    explicit TInstanceLink(QObject* Parent, const QString& Folder = QString());
    ~TInstanceLink() override;

    // The window's answer to another window's Quit: true when it closed.
    using TCloseRequest = std::function<bool()>;
    void SetCloseRequest(TCloseRequest Request) { CloseRequest = std::move(Request); }

    // Asks every other window to close, one at a time; Done(true) when
    // all of them closed (or none was running), Done(false) at the first
    // that stayed open. Done may run before this returns.
    void CloseOthers(std::function<void(bool AllClosed)> Done);

    // The socket this window listens on; empty when listening failed (the
    // window then works alone).
    QString Address() const;

    static QString DefaultFolder();

private:
    QLocalServer* Server = nullptr;
    QString Folder;
    TCloseRequest CloseRequest;

    // The chain of an ongoing CloseOthers.
    QStringList Pending;
    std::function<void(bool)> Finished;
    QLocalSocket* Asking = nullptr;
    QByteArray Reply;

    void AskNext();
    void OnReplyEnded(bool Closed);
    void OnRequest(QLocalSocket* Socket);
};
