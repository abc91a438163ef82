/*
 * Holds the explanation pages' texts as functions. Each text is built from adjacent u"" literals
 * that the compiler joins before the _s operator from Qt's string-literal namespace turns the
 * whole into one QString. Most texts close with paragraphs on what a red or yellow light means for
 * that row.
 */
#include "shell/InfoTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace infotexts {

// Three paragraphs: the processor requirement, then red as a processor that cannot be upgraded,
// and yellow as a suitable 64-bit Intel chip at a low clock speed.
QString CPU() {
    return u"Für OS X 10.9 Mavericks ist ein Mac mit Intel-Prozessor erforderlich: Core 2 "
           u"Duo, Core i3, Core i5, Core i7 oder Xeon, allesamt 64-Bit-Prozessoren. Auf "
           u"Power-PC-Macs (G3, G4, G5) läuft das System nicht mehr.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, ist Ihr Mac für Mavericks ungeeignet "
           u"und lässt sich nicht aufrüsten. Sie benötigen einen neuen Mac mit "
           u"64-Bit-Intel-Prozessor.\r"
           u"Wenn Sie hier eine gelbe Ampel bekommen, hat Ihr Mac zwar einen passenden "
           u"64-Bit-Intel-Prozessor, dessen Taktfrequenz liegt aber an der unteren Grenze. "
           u"Mavericks wird funktionieren, aber langsam. Erwägen Sie einen schnelleren Mac."_s;
}

// Gives 2 GB as the stated minimum, 4 GB as the practical one and 8 GB for smooth running; red
// means an upgrade is needed, yellow that one is advised.
QString RAM() {
    return u"Apple schreibt mindestens zwei Gigabyte Arbeitsspeicher (RAM) vor, in der "
           u"Praxis sollten es aber mindestens vier sein. Ab acht Gigabyte läuft Mavericks "
           u"in jeder Situation flüssig. Nicht jeder Mac fasst acht Gigabyte, fragen Sie "
           u"vorher Ihren Händler.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, hat Ihr Mac zu wenig Arbeitsspeicher "
           u"und muss aufgerüstet werden.\r"
           u"Wenn Sie hier eine gelbe Ampel bekommen, sollten Sie Arbeitsspeicher "
           u"nachrüsten, damit Mavericks flüssig läuft."_s;
}

// Asks for 10 GB free plus about ten percent of the disk's capacity, so a 500 GB disk needs
// roughly 60 GB free in all; red and yellow both advise making room.
QString HD() {
    return u"Mindestens zehn Gigabyte freien Festplattenplatz braucht die Installation von "
           u"Mavericks. Zusätzlich sollten etwa zehn Prozent der Gesamtkapazität der "
           u"Platte frei bleiben, denn das System benötigt Platz für seine interne "
           u"Verwaltung und den virtuellen Speicher.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, müssen Sie entweder Platz schaffen, "
           u"indem Sie nicht mehr benötigte Dateien oder Programme löschen, oder die "
           u"Festplatte gegen eine größere tauschen.\r"
           u"Wenn Sie hier eine gelbe Ampel bekommen, sollten Sie ebenfalls Platz "
           u"schaffen, damit das System und der virtuelle Speicher möglichst reibungslos "
           u"arbeiten."_s;
}

// Names 64 MB as the floor and 256 MB for full hardware acceleration; red advises a new Mac,
// yellow a graphics card swap where the Mac allows it.
QString VRAM() {
    return u"Apple macht keine Vorgaben zum Videospeicher. Er sollte nicht unter 64 "
           u"Megabyte liegen; ab 256 Megabyte arbeitet die Hardware-Beschleunigung des "
           u"Systems optimal.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, ist Ihr Mac nicht für Mavericks "
           u"geeignet. Sie sollten über die Anschaffung eines neuen Macs nachdenken.\r"
           u"Wenn Sie hier eine gelbe Ampel bekommen, wird Mavericks zwar funktionieren, "
           u"die Hardware-Beschleunigung der Grafikkarte wird aber nicht voll genutzt. "
           u"Sofern Ihr Mac es zulässt, sollten Sie die Grafikkarte austauschen."_s;
}

// Only a yellow paragraph: OpenCL support is described as optional, so the text has no red case.
QString OpenCL() {
    return u"OpenCL ist eine Technologie in Mavericks, mit der rechenintensive Programme "
           u"die Leistung der Grafikkarte nutzen können. Eine OpenCL-fähige Grafikkarte "
           u"ist für Mavericks nicht zwingend nötig, kann manche Programme aber deutlich "
           u"beschleunigen.\r"
           u"Wenn Sie hier eine gelbe Ampel bekommen, sollten Sie überlegen, die "
           u"Grafikkarte Ihres Macs zu tauschen, sofern er das zulässt (etwa beim Mac "
           u"Pro). "_s;
}

// Only a red paragraph: without 64-bit mode the system cannot be installed at all.
QString Bit64() {
    return u"Der 64-Bit-Modus aktueller Intel-CPUs ist für Mavericks zwingend nötig. "
           u"Programme mit sehr hohem Speicherbedarf, etwa Photoshop oder "
           u"3D-Rendering-Software, profitieren deutlich davon, aber nur, wenn mehr als "
           u"vier Gigabyte RAM eingebaut sind.\r"
           u"Wenn Sie hier eine rote Ampel sehen, kann der Prozessor Ihres Macs keinen "
           u"64-Bit-Code ausführen. Mavericks ist dann nicht installierbar, Sie brauchen "
           u"einen neueren Mac."_s;
}

// No light paragraph; it tells the reader to replace each PowerPC program in the list they still
// want with one that runs on Intel Macs.
QString Rosetta() {
    return u"Mavericks läuft ausschließlich auf Intel-Macs. Ältere Power-PC-Programme "
           u"funktionieren nicht.\r"
           u"Überprüfen Sie hier Ihren Mac auf Power-PC-Programme. Jedes Programm in der "
           u"Liste, das Sie weiterhin nutzen möchten, müssen Sie durch ein anderes "
           u"Programm oder durch eine neuere Version ersetzen, die auf Intel-Macs läuft."_s;
}

// Requires OS X 10.6.6 or later for the App Store and an Apple ID; red means the store is missing.
QString AppStore() {
    return u"Zur Installation von Mavericks brauchen Sie den Mac App Store. \r"
           u"Bitte installieren Sie zuerst OS X 10.6.6 oder neuer. Diese Version bringt "
           u"den App Store mit. Legen Sie danach ein Konto im Mac App Store an oder "
           u"verwenden Sie eine vorhandene Apple-ID, zum Beispiel die Ihres iTunes-Kontos.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, fehlt auf Ihrem Mac der Mac App "
           u"Store. Aktualisieren Sie Ihr System auf mindestens OS X 10.6.6."_s;
}

// Same 10.6.6 floor as the App Store page, seen from the system side; red means the current system
// must be updated first.
QString OS() {
    return u"Vor der Installation von OS X 10.9 Mavericks müssen Sie Ihr System auf "
           u"mindestens OS X 10.6.6 (Snow Leopard) aktualisieren. Diese Version bringt den "
           u"Mac App Store und die Systemfunktionen mit, die der Mavericks-Installer "
           u"benötigt.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, ist Ihr jetziges System für die "
           u"Installation von Mavericks ungeeignet und muss auf mindestens OS X 10.6.6 "
           u"aktualisiert werden."_s;
}

// Covers models Apple excludes even when they meet the technical requirements; red means the
// installer refuses this Mac.
QString Modell() {
    return u"Bestimmte Mac-Modelle werden nicht mehr von Apple unterstützt. Apple schließt "
           u"einige ältere Modelljahrgänge (meist vor 2007) aus, auch solche, die die "
           u"technischen Voraussetzungen von OS X 10.9 theoretisch erfüllen, etwa den Mac "
           u"Pro 1,x und 2,x.\r"
           u"Wenn Sie hier eine rote Ampel bekommen, ist Ihr Mac zu alt: Apple verweigert "
           u"darauf die Installation von OS X 10.9 Mavericks. Sie benötigen einen neueren "
           u"Mac."_s;
}

// No light paragraph; it sends the reader to the list's ID column, which the extension scan fills
// with each bundle's identifier, to find the maker.
QString KEXT() {
    return u"32-Bit-System-Erweiterungen funktionieren unter Mavericks nicht mehr.\r"
           u"Überprüfen Sie hier Ihren Mac auf 32-Bit-System-Erweiterungen. Zeigt die "
           u"Liste solche Erweiterungen an, funktionieren manche Programme oder "
           u"Peripheriegeräte (UMTS-Modems, Drucker, Scanner, Festplatten und Ähnliches) "
           u"möglicherweise nicht mehr. Wenden Sie sich dann an den Hersteller der "
           u"Erweiterung, den Sie an der Spalte „ID“ der Liste erkennen."_s;
}

}  // namespace infotexts
