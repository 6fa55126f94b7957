#include "bus_names.h"

#include <QRegularExpression>

namespace quillbar::plasma_widget {
namespace {

// D-Bus's own limit on a bus, interface or member name; object
// paths are held to it too, since the widget names only short ones.
constexpr qsizetype kMaxNameLength = 255;

bool matches(const QString& text, const QRegularExpression& shape) {
  return text.size() <= kMaxNameLength && shape.match(text).hasMatch();
}

}  // namespace

bool isUniqueName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^:[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
  return matches(name, shape);
}

bool isWellKnownName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
  return matches(name, shape);
}

bool isBusName(const QString& name) { return isUniqueName(name) || isWellKnownName(name); }

bool isObjectPath(const QString& path) {
  static const QRegularExpression shape(QStringLiteral("^/([A-Za-z0-9_]+(/[A-Za-z0-9_]+)*)?$"));
  return path.size() <= kMaxNameLength && shape.match(path).hasMatch();
}

bool isInterfaceName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
  return matches(name, shape);
}

bool isMemberName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return matches(name, shape);
}

}  // namespace quillbar::plasma_widget
