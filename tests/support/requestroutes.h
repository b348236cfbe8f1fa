#pragma once
// Message routes of a panel that only notes the record/stop and pause
// requests it is sent, for tests of who reaches the panel (peers, hot keys).

#include "recorder/core/messages.h"

#include <QList>
#include <QString>

#include <utility>

namespace testsupport {

struct RequestRoutes : recorder::MessageRoutes {
    bool panelExists() const override { return true; }
    void setStatusText(const QString&) override {}
    void takeRequests() override {}
    void closePanel() override {}
    void recordOrStop() override {}
    void playLast() override {}
    void setRecordingName(const QString&) override {}
    void levelUpdate(qint64, qint64) override {}
    void recordStopPause(qint64 w, qint64 l) override { requests.append({w, l}); }
    void detectionResult(qint64, qint64) override {}

    QList<std::pair<qint64, qint64>> requests;
};

} // namespace testsupport
