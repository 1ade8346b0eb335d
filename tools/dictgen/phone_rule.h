#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvel::dictgen {

// The 150 phone names of the inventory; the n-th name has id n.
QStringList PhoneInventory();

// The phone inventory as its XML resource (UTF-16 little-endian with BOM).
QByteArray PhoneSetXml();

// One item of the syllable-to-phone map.
struct PhoneMapItem {
    QString to;    // "zh uang t4"
    QString from;  // "zhu aa_h ng_l"
};

// Every item of the map, in file order, made from the syllable rule.
QList<PhoneMapItem> PhoneMapItems();

// The syllable-to-phone map as its XML resource (UTF-16 little-endian with BOM).
QByteArray PhoneMapXml(const QList<PhoneMapItem>& items);

}  // namespace quorvel::dictgen
