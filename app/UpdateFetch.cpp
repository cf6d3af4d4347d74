/*
 * Reads the start of a web text synchronously: a request is sent, a local event loop runs until
 * enough bytes have come, the reply ends or the timer fires, and what has arrived is judged after
 * that.
 */
#include "app/UpdateFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

std::optional<std::string> FetchUpdateInformation(const std::string& address, std::size_t limit, int timeoutMs)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (address.empty() || !url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // This limit concerns a stalled transfer; the timer below bounds the whole wait, even when
    // data keeps trickling in.
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop wait;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // Enough has come: the rest is not needed.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &wait, [&] {
        if (static_cast<std::size_t>(reply->bytesAvailable()) >= limit)
            wait.quit();
    });
    timer.start(timeoutMs);
    if (!reply->isFinished())
        wait.exec();
    const bool enough = static_cast<std::size_t>(reply->bytesAvailable()) >= limit;
    if ((!reply->isFinished() && !enough) || reply->error() != QNetworkReply::NoError) {
        reply->abort();
        return std::nullopt;
    }
    // A finished reply shorter than the limit is returned whole: with limit 10, a 4-byte text
    // gives 4 bytes.
    const QByteArray data = reply->read(static_cast<qint64>(limit));
    reply->abort();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}
