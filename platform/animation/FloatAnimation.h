#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

// Stand-in for the toolkit's float animation: moves one number property of a target object
// from a start value to a stop value over a duration, once or in a loop, optionally going back
// at each end, with linear or sinusoidal interpolation.
class FloatAnimation : public QObject {
    Q_OBJECT
public:
    enum class Interpolation { Linear, Sinusoidal };

    FloatAnimation(QObject* target, const QByteArray& property, QObject* parent = nullptr);

    qreal StartValue = 0;
    qreal StopValue = 0;
    int Duration = 200; // milliseconds, one pass
    bool Loop = false;
    bool AutoReverse = false; // in a loop: every second pass runs from stop back to start
    Interpolation interpolation = Interpolation::Linear;

    // Starts afresh at the start value (also when already running).
    void Start();
    // Stops and leaves the property at the stop value.
    void Stop();
    bool Running() const;

private:
    void apply(qreal progress);

    QPointer<QObject> m_target;
    QByteArray m_property;
    QVariantAnimation m_clock;
};
