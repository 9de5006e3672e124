#pragma once
// Builds a part of a window that is hidden at start the first time it is needed: when the widget it
// belongs to is about to be shown, or when code reaches for the part first (its accessor calls
// ensure()). The window then pays at start only for what it shows.

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace widgets {

class LazyBuild : public QObject
{
public:
    // build runs at most once; the helper lives as long as trigger.
    LazyBuild(QWidget* trigger, std::function<void()> build) : QObject(trigger), m_build(std::move(build))
    {
        trigger->installEventFilter(this);
    }

    bool built() const { return !m_build; }

    // Another widget whose first showing also needs the part.
    void alsoOnShowOf(QWidget* widget)
    {
        if (m_build) {
            widget->installEventFilter(this);
            m_watched.append(widget);
        }
    }

    void ensure()
    {
        if (!m_build)
            return;
        // Taken first, so that the part's own start-up reaching its accessor does not build it twice.
        const std::function<void()> build = std::exchange(m_build, nullptr);
        parent()->removeEventFilter(this);
        for (const QPointer<QObject>& widget : std::as_const(m_watched))
            if (widget)
                widget->removeEventFilter(this);
        m_watched.clear();
        build();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && (watched == parent() || m_watched.contains(watched)))
            ensure();
        return false;
    }

private:
    std::function<void()> m_build;
    QList<QPointer<QObject>> m_watched;
};

} // namespace widgets
