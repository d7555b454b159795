// Builds the program's stored skin at build time: reads the skin's JSON description, draws
// its pictures and writes the compressed skin file that the program carries in its resources.
// Usage: qinghe_skingen <description.json> <output.qhskin>

#include "skin/generator/skindescription.h"
#include "skin/skincodec.h"
#include "skin/skinnames.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description.json> <output.qhskin>\n", argv[0]);
        return 2;
    }
    try {
        QFile input(QString::fromLocal8Bit(argv[1]));
        if (!input.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + input.fileName().toStdString());
        const Skin skin = skinFromDescription(input.readAll());
        for (const QString &name : SkinNames::All) {
            if (!skin.object(name))
                throw std::runtime_error("the skin has no object \"" + name.toStdString() + '"');
        }
        const QByteArray packed = SkinCodec::pack(skin);
        // The program must be able to read what was written; check before it gets embedded.
        if (SkinCodec::unpack(packed).objects().size() != skin.objects().size())
            throw std::runtime_error("the packed skin does not read back");
        QSaveFile output(QString::fromLocal8Bit(argv[2]));
        if (!output.open(QIODevice::WriteOnly) || output.write(packed) != packed.size() ||
            !output.commit())
            throw std::runtime_error("cannot write " + output.fileName().toStdString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qinghe_skingen: %s\n", e.what());
        return 1;
    }
    return 0;
}
