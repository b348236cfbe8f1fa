#pragma once
// The recorder's command line: at most ten parameters of at most 49
// characters each, switches marked by a leading "-" or "/".

#include <QString>
#include <QStringList>
#include <QVector>

namespace recorder {

class CmdLineInfo {
public:
    static constexpr int kMaxParameters = 10;
    static constexpr int kMaxLength = 49;

    struct Parameter {
        QString text; // without its leading "-" or "/"
        bool isSwitch = false;
    };

    // Adds one parameter as the platform's parser hands it over; beyond ten
    // parameters nothing more is kept.
    void parseParam(const QString& text, bool isSwitch, bool isLast);

    // Runs the parser over `arguments` (without the program name). A
    // parameter is a switch when it starts with "-", or with "/" and holds no
    // other "/" (so a path is never taken for a switch).
    void parse(const QStringList& arguments);

    const QVector<Parameter>& parameters() const { return parameters_; }
    bool hasSwitch(const QString& name) const;
    // The parameter after each switch `name` (empty when it is the last one);
    // the last such switch wins. Nullopt-like: `found` tells whether any was seen.
    QString valueAfter(const QString& name, bool* found = nullptr) const;

private:
    QVector<Parameter> parameters_;
};

} // namespace recorder
