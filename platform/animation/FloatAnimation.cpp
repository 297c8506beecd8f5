#include "animation/FloatAnimation.h"

#include <QEasingCurve>

FloatAnimation::FloatAnimation(QObject* target, const QByteArray& property, QObject* parent)
    : QObject(parent), m_target(target), m_property(property) {
    m_clock.setStartValue(0.0);
    m_clock.setEndValue(1.0);
    connect(&m_clock, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { apply(v.toReal()); });
}

void FloatAnimation::Start() {
    m_clock.stop();
    m_clock.setDuration(std::max(1, Duration));
    m_clock.setLoopCount(Loop ? -1 : 1);
    m_clock.setEasingCurve(interpolation == Interpolation::Sinusoidal ? QEasingCurve::InOutSine
                                                                      : QEasingCurve::Linear);
    apply(0.0);
    m_clock.start();
}

void FloatAnimation::Stop() {
    m_clock.stop();
    if (m_target)
        m_target->setProperty(m_property.constData(), StopValue);
}

bool FloatAnimation::Running() const {
    return m_clock.state() == QAbstractAnimation::Running;
}

void FloatAnimation::apply(qreal progress) {
    if (!m_target)
        return;
    const bool backwards = AutoReverse && Loop && m_clock.currentLoop() % 2 == 1;
    const qreal t = backwards ? 1.0 - progress : progress;
    m_target->setProperty(m_property.constData(), StartValue + (StopValue - StartValue) * t);
}
