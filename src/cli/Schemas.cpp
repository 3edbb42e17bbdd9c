/*
 * Builds JSON schemas from small property objects and checks argument objects against them. The
 * builders write keywords such as "type", "enum", "minimum" and "maximum", and validateArguments
 * reads them back out of the schema it is given, so a new keyword in a builder changes no check
 * until checkValue or checkBounds handles it too. A check goes from the whole object down to one
 * member: required names, unknown names, type, then allowed values or bounds. At each level an
 * empty QString means "passed", and the first message that is not empty ends the walk.
 */
#include "cli/Schemas.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace qv::agent {

// Each name in `required` needs an entry in `properties`, which is not checked here. With
// `additionalProperties` false, a name lacking one could never be satisfied: validateArguments
// would call it missing when left out and unknown when given.
QJsonObject objectSchema(const QJsonObject &properties, const QStringList &required, bool additionalProperties)
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("required"), QJsonArray::fromStringList(required)},
        {QStringLiteral("additionalProperties"), additionalProperties},
    };
}

QJsonObject booleanProperty(const QString &description)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("boolean")},
                       {QStringLiteral("description"), description}};
}

// No "maximum" is written, so checkBounds leaves the upper side open.
QJsonObject integerProperty(const QString &description, int minimum)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("minimum"), minimum}};
}

QJsonObject numberProperty(const QString &description, double minimum, double maximum)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("number")},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("minimum"), minimum},
                       {QStringLiteral("maximum"), maximum}};
}

QJsonObject stringProperty(const QString &description, const QStringList &allowedValues)
{
    QJsonObject property{{QStringLiteral("type"), QStringLiteral("string")},
                         {QStringLiteral("description"), description}};
    // checkValue takes the mere presence of "enum" as a restriction, so an empty list written here
    // would refuse every string.
    if (!allowedValues.isEmpty())
        property.insert(QStringLiteral("enum"), QJsonArray::fromStringList(allowedValues));
    return property;
}

// The defaults stand in the description text alone. validateArguments does not fill them in, so
// code reading these arguments has to apply the same values itself.
QJsonObject commonScanProperties()
{
    return QJsonObject{
        {QStringLiteral("min_files"),
         integerProperty(QStringLiteral("Minimum descendant files per folder (default 2)."), 1)},
        {QStringLiteral("min_size_bytes"),
         integerProperty(QStringLiteral("Minimum folder size in bytes (default 1024)."), 0)},
        {QStringLiteral("similarity_threshold"),
         numberProperty(QStringLiteral("Minimum similarity ratio for partial matches (default 0.5)."), 0.1, 1.0)},
        {QStringLiteral("ignore_hidden"),
         booleanProperty(QStringLiteral("Ignore hidden and OS noise files (default true)."))},
        {QStringLiteral("sample_hashing"),
         booleanProperty(QStringLiteral("Enable sampled file hashing (default false)."))},
    };
}

QJsonObject scanOutputSchema()
{
    // Takes a QJsonValue, not a string, because "next_cursor" states a list of two type names: the
    // member is required but may be null.
    const auto typed = [](const QJsonValue &type) { return QJsonObject{{QStringLiteral("type"), type}}; };
    const QJsonObject properties{
        {QStringLiteral("mode"), typed(QStringLiteral("string"))},
        {QStringLiteral("summary"), typed(QStringLiteral("object"))},
        {QStringLiteral("matches"), typed(QStringLiteral("array"))},
        {QStringLiteral("total_matches"), typed(QStringLiteral("integer"))},
        {QStringLiteral("returned_matches"), typed(QStringLiteral("integer"))},
        {QStringLiteral("next_cursor"), typed(QJsonArray{QStringLiteral("string"), QStringLiteral("null")})},
    };
    return objectSchema(properties,
                        {QStringLiteral("mode"), QStringLiteral("summary"), QStringLiteral("matches"),
                         QStringLiteral("total_matches"), QStringLiteral("returned_matches"),
                         QStringLiteral("next_cursor")},
                        true);
}

namespace {

// The bound checks shared by "integer" and "number"; `formatBound` writes a
// bound the way the property kind states it.
template<typename Format>
QString checkBounds(const QString &name, double value, const QJsonObject &property, Format formatBound)
{
    const QJsonValue minimum = property.value(QLatin1String("minimum"));
    if (!minimum.isUndefined() && value < minimum.toDouble())
        return QStringLiteral("Argument '%1' must be >= %2.").arg(name, formatBound(minimum));
    const QJsonValue maximum = property.value(QLatin1String("maximum"));
    if (!maximum.isUndefined() && value > maximum.toDouble())
        return QStringLiteral("Argument '%1' must be <= %2.").arg(name, formatBound(maximum));
    return {};
}

// Returns an empty string for a "type" outside the four handled here, so such a value passes
// unchecked. A null matches none of the four, so null for an optional argument is a type error,
// not the same as leaving it out.
QString checkValue(const QString &name, const QJsonValue &value, const QJsonObject &property)
{
    const QString type = property.value(QLatin1String("type")).toString();
    if (type == QLatin1String("string")) {
        if (!value.isString())
            return QStringLiteral("Argument '%1' must be a string.").arg(name);
        if (!property.contains(QLatin1String("enum")))
            return {};
        const QString text = value.toString();
        const QJsonArray allowed = property.value(QLatin1String("enum")).toArray();
        for (const QJsonValue &entry : allowed) {
            if (entry.toString() == text)
                return {};
        }
        // Passing both texts to one arg() call replaces the markers in a single pass, so a "%1" or
        // "%2" inside the caller's text is printed as it is.
        return QStringLiteral("Argument '%1' has invalid value '%2'.").arg(name, text);
    }
    if (type == QLatin1String("integer")) {
        if (!value.isDouble() || std::floor(value.toDouble()) != value.toDouble())
            return QStringLiteral("Argument '%1' must be an integer.").arg(name);
        return checkBounds(name, value.toDouble(), property,
                           [](const QJsonValue &bound) { return QString::number(bound.toInt()); });
    }
    if (type == QLatin1String("number")) {
        if (!value.isDouble())
            return QStringLiteral("Argument '%1' must be a number.").arg(name);
        // Six significant digits without trailing zeros: a maximum of 1.0 is printed as "1" and a
        // minimum of 0.1 as "0.1".
        return checkBounds(name, value.toDouble(), property,
                           [](const QJsonValue &bound) { return QString::number(bound.toDouble(), 'g', 6); });
    }
    if (type == QLatin1String("boolean")) {
        if (!value.isBool())
            return QStringLiteral("Argument '%1' must be a boolean.").arg(name);
    }
    return {};
}

} // namespace

QString validateArguments(const QJsonObject &schema, const QJsonObject &arguments)
{
    const QJsonObject properties = schema.value(QLatin1String("properties")).toObject();
    const QJsonArray required = schema.value(QLatin1String("required")).toArray();
    const QJsonValue extra = schema.value(QLatin1String("additionalProperties"));
    // Extra members are refused only on an explicit false; an absent or non-boolean value allows
    // them, as an absent one does in JSON Schema.
    const bool allowExtra = !extra.isBool() || extra.toBool();

    for (const QJsonValue &entry : required) {
        const QString name = entry.toString();
        const QJsonValue value = arguments.value(name);
        // For a required name null counts as absent, so the caller reads "Missing" instead of a
        // type message.
        if (value.isUndefined() || value.isNull())
            return QStringLiteral("Missing required argument '%1'.").arg(name);
    }

    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
        const QString name = it.key();
        if (!properties.contains(name)) {
            if (!allowExtra)
                return QStringLiteral("Unknown argument '%1'.").arg(name);
            continue;
        }
        const QString message = checkValue(name, it.value(), properties.value(name).toObject());
        if (!message.isEmpty())
            return message;
    }
    return {};
}

} // namespace qv::agent
