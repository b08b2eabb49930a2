#pragma once

#include <QEvent>
#include <QStringList>

// The files of a drop, posted to the window that took them so that they open once the drop has
// ended. An event of the program's own, which can be copied and held back while a long step
// keeps the program's windows waiting.
class CDropFilesEvent : public QEvent
{
public:
    explicit CDropFilesEvent(QStringList files) : QEvent(Type()), m_files(std::move(files)) {}

    static QEvent::Type Type()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    CDropFilesEvent* clone() const override { return new CDropFilesEvent(*this); }

    const QStringList& Files() const { return m_files; }

private:
    QStringList m_files;
};
