// Control ids: the engine and the dialogs name controls, bar buttons and
// command items by number. Each such widget or action carries its id in
// its object name ("ctl" and the number), so code and tests find it by
// the number.
#pragma once

#include <QObject>
#include <QString>

inline QString ControlName(int id) { return QStringLiteral("ctl%1").arg(id); }

/* Gives the object its id. */
inline void SetControlId(QObject* object, int id) {
  if (object) object->setObjectName(ControlName(id));
}

/* The object's id, or -1 when it has none. */
inline int ControlId(const QObject* object) {
  if (!object) return -1;
  const QString name = object->objectName();
  if (!name.startsWith(QLatin1String("ctl"))) return -1;
  bool ok = false;
  int id = name.mid(3).toInt(&ok);
  return ok ? id : -1;
}

/* The descendant of root of type T with the id, or null. */
template <class T>
T* FindControl(const QObject* root, int id) {
  return root ? root->findChild<T*>(ControlName(id)) : nullptr;
}
