#pragma once

#include <QString>

// Page texts of the explanation window, one per page key. Paragraphs are separated by a single
// carriage return (no line feeds), which the multi-line labels show as a line break. Each text
// fits its label (600 px wide) in a 13 px font without being cut.
namespace infotexts {

QString CPU();
QString RAM();
QString HD();
QString VRAM();
QString OpenCL();
QString Bit64();
QString Rosetta();
QString AppStore();
QString OS();
QString Modell();
QString KEXT();

}  // namespace infotexts
