#pragma once

#include "results/AnalysisSession.h"

#include <QByteArray>
#include <QString>

namespace qv::test {

/// Every field of `session` as text, to compare two readings of one
/// document: numbers to the last bit, texts code unit by code unit (lone
/// surrogates included), every planned action, noAction ones too. An id
/// whose text is not in `document` is shown as "fresh" (each reader makes
/// its own), and a creation time within a minute of now as "now".
QString dumpSession(const AnalysisSession &session, const QByteArray &document);

} // namespace qv::test
