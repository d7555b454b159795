/*
 * Turns the JSON skin description into a Skin. skinFromDescription parses the document and hands
 * each entry of objects to objectFromJson, which reads the optional font, colours and metrics into
 * a SkinObject before running its recipe, since the recipe draws from them. Any malformed part
 * throws std::runtime_error through malformed().
 */
#include "skin/generator/skindescription.h"

#include "skin/generator/skinrecipes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

[[noreturn]] void malformed(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

SkinObject objectFromJson(const QString &name, const QJsonObject &json)
{
    SkinObject object(name);
    if (json.contains(QLatin1String("font"))) {
        const QJsonObject font = json.value(QLatin1String("font")).toObject();
        SkinFont skinFont;
        skinFont.family = font.value(QLatin1String("family")).toString();
        skinFont.pixelSize = font.value(QLatin1String("pixelSize")).toInt();
        skinFont.bold = font.value(QLatin1String("bold")).toBool();
        // toInt gives 0 for a missing size, so this check also catches one left out; a missing
        // bold counts as false.
        if (skinFont.family.isEmpty() || skinFont.pixelSize <= 0)
            malformed(name + QStringLiteral(": font needs a family and a pixel size"));
        object.setFont(skinFont);
    }
    const QJsonObject colors = json.value(QLatin1String("colors")).toObject();
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        // A value that is not a string becomes an empty string, which gives an invalid colour.
        const QColor color = QColor::fromString(it.value().toString());
        if (!color.isValid())
            malformed(QStringLiteral("%1: colour \"%2\" is not #rrggbb or #aarrggbb")
                          .arg(name, it.key()));
        object.setColor(it.key(), color);
    }
    const QJsonObject metrics = json.value(QLatin1String("metrics")).toObject();
    for (auto it = metrics.begin(); it != metrics.end(); ++it) {
        if (!it.value().isDouble())
            malformed(QStringLiteral("%1: metric \"%2\" is not a number").arg(name, it.key()));
        object.setMetric(it.key(), it.value().toInt());
    }
    const QString recipe = json.value(QLatin1String("recipe")).toString();
    // The recipe runs last, after every colour and metric above has been set.
    if (!recipe.isEmpty())
        applyRecipe(recipe, object);
    return object;
}

} // namespace

Skin skinFromDescription(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A top-level array parses but gives an empty object, which then fails the check for objects.
    if (document.isNull())
        malformed(QStringLiteral("not JSON: ") + error.errorString());
    const QJsonObject root = document.object();
    Skin skin(root.value(QLatin1String("name")).toString());
    const QJsonObject objects = root.value(QLatin1String("objects")).toObject();
    if (objects.isEmpty())
        malformed(QStringLiteral("no objects"));
    // Each object's name is its key in objects.
    for (auto it = objects.begin(); it != objects.end(); ++it)
        skin.addObject(objectFromJson(it.key(), it.value().toObject()));
    return skin;
}
