#pragma once
// TDM1: the data module of the main program. One instance, made before any window and kept
// until exit. It owns the database connections, the shared tables and queries, the row
// operations through which the editor writes elements, parameters, labels and usage
// counters, and the handlers that run after a row is stored.
//
// Connections (alias: file):
//   D1        the working copy temp.pet (open, new project, reconnect, crash recovery)
//   PrjCrt    the working-copy path while a new project database is created
//   prj_list  the recent-project preview: the working copy, or a recent project's file
//   dsub      a subprogram file or the intermediate copy of an export
//   s1        the system catalogue bsd.str (catalogue password)
//   lng       the language database lng.qwe
//   lng2      the second language settings lng2.qwe, only while the language is changed
//   DPLCPW    the PLC list pdv.str, only when it exists
//   MEMORY    in memory: the build's scratch tables
// Every connection but s1 uses the project password. Connections to the same file share
// one open handle, so D1, PrjCrt and prj_list on the working copy cost one key derivation.
//
// Every row operation writes at once; one that writes several rows is one transaction (a
// savepoint inside the caller's). Outside text reaches the statements only as bound
// parameters.

#include "core/Language.h"
#include "core/ProcessState.h"
#include "core/ProductFolder.h"
#include "core/Texts.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace platform { class Settings; }

namespace core {

class TDM1 {
public:
    TDM1(const ProductFolder& product, const platform::Settings& settings, ProcessState& state);
    TDM1(const TDM1&) = delete;
    TDM1& operator=(const TDM1&) = delete;

    const ProductFolder& product() const { return product_; }
    ProcessState& state() { return state_; }
    const platform::Settings& settings() const { return settings_; }
    QString projectPassword() const;
    QString cataloguePassword() const;

    // ---- Connections --------------------------------------------------------------------
    db::Database D1;
    db::Database PrjCrt;
    db::Database prj_list;
    db::Database dsub;
    db::Database s1;
    db::Database lng;
    db::Database lng2;
    db::Database DPLCPW;
    db::Database MEMORY;

    // Start-up connections: s1, lng (with the current-language query), DPLCPW when the file
    // exists, MEMORY. Throws db::Error when the catalogue or the language file cannot be
    // opened. A PLC list that cannot be read stays closed (an empty list), and why is kept
    // in plcListProblem.
    void connectStartup();
    QString plcListProblem;
    // D1 on the working copy, with its datasets.
    void connectWorkingCopy();
    void disconnectWorkingCopy();
    // A new, empty database at the working-copy path on PrjCrt (any working copy, its
    // journal and the connections to it are discarded first).
    db::Database& createWorkingCopy();
    void disconnectCreation();
    // prj_list on `path` (the working copy when empty), with ABST_Analiz.
    void connectProjectPreview(const QString& path = {});
    void disconnectProjectPreview();
    void connectLanguage2();
    void disconnectLanguage2();
    // dsub on an existing subprogram file, or on a new one.
    void connectSubprogramFile(const QString& path);
    void createSubprogramFile(const QString& path);
    void disconnectSubprogramFile();

    // The caption and hint of a language text in the current language; both empty when the
    // text does not exist or the language database is not connected.
    LangFade textOf(TextId id);

    // ---- Datasets on D1 -----------------------------------------------------------------
    db::Table ABST_Layout;        // KontakLayout; after each post: modified flag
    db::Table ABST_Layers;        // Layerlist; after each post: modified flag
    db::Table ABST_ProjeTablo;    // ProjeData; after each post: the recent-list row
    db::Table ABST_LayoutUpl;     // KontakLayout, for the project image and the build
    db::Table ABST_KontakUpl;     // KontakParList, likewise
    db::Query ABSQ_Network;       // NetworkList: labels and the checksum row
    db::Query ABSQ_Kontaks;       // KontakLayout, read only
    db::Query ABSQ_Layers;        // Layerlist
    db::Query ABSQ_KonPars;       // KontakParList
    db::Query ABSQ_OPRDescListe;  // OPRDESCLISTE for the operand table page
    db::Query ABSQ_DescVer;       // OPRDESCLISTE: usage counters, descriptions, text rows
    db::Query ABSQ_Modul;         // MODULLER by SLOTNO descending
    db::Query ABSQ_Upd;           // statements of the upgrades
    db::Query ABSQ_Quexec;        // the build's clean-up statements
    // ---- Datasets on s1 -----------------------------------------------------------------
    db::Query ABSQ_KontakSistem;  // kntks with KSection <> 999: the visible catalogue, in table order
    db::Query ABSOFF_KontakSistem; // kntks, every row, hidden ones too
    db::Table ABST_Sections;      // KomutSections: the palette categories
    db::Query ABSQ_Pars;          // prmt: parameter templates
    db::Query ABSQ_OprList;       // oprliste: operand types
    db::Table ABST_GenelAyar;     // GenelAyar
    db::Query ABSFileList;        // Projeliste: the recent-project list
    // ---- Datasets on lng, prj_list ------------------------------------------------------
    // The texts of the current language (read from lng at start-up; the chooser switches
    // them), the one source of LangVer.
    Language language;
    db::Table ABSTable1;          // GenelAyar of lng.qwe (DefLng)
    db::Query ABST_Analiz;        // ProjeData, the eight columns up to NetBoy (old files too)

    // ---- Row operations -----------------------------------------------------------------
    // Stores Opr, AdresStr, Adres (AdresStr as a number, 0 when it is not one) and Oprid in
    // the first parameter row with that owner and template. Sets the modified flag.
    void DBParUpdate(int KeyKontId, int KeyprmtId, const QString& AdresStr, const QString& Opr, int Oprid);
    // Stores caption, notes, subprogram and, unless it is -1, the height of a label. Sets
    // the modified flag.
    void DBNetWorkUpdate(int NetID, int NetLayerNo, int NetHeight, const QString& NetCaption, const QString& NetNotes);
    // Appends a label (NetNotes NULL) and returns its NetID. Sets the modified flag.
    int DBNetworkekle(int NetHeight, int NetLayerNo, int NetNo, const QString& NetCaption);
    // Appends an element and one parameter row per template of its instruction (prmt, in
    // row order: Opr and AdresStr "??", Adres 0, Oprid NULL); returns the element's KId.
    // Sets the modified flag.
    int YeniKyt(int KPageNo, int KnetNo, int KTipID, int Kx, int Ky);
    // Deletes the element row only; its parameter rows are the caller's. Sets the flag.
    void KytSil(int KId);
    // Stores the five values in the element row. Sets the modified flag.
    void KytUpd(int KId, int KPageNo, int KnetNo, int KTipID, int Kx, int Ky);
    // The usage counter of one operand: mode 1 adds one, mode 0 takes one away down to 0,
    // other modes change nothing. Skipped for an empty or "??" operand or address and for a
    // constant "#". Only operand rows (CPUMODEL "1") count, the first in row order; the
    // address is compared as a number. Does not set the modified flag.
    void usedset(const QString& Opr, const QString& adres, int mode);
    // usedset for every valid parameter row of an element, in row order.
    void kontakidusedset(int KId, int mode);

    // ---- Handlers -----------------------------------------------------------------------
    void ABST_LayoutAfterPost();
    void ABST_LayersAfterPost();
    void ABSQ_OPRDescListeAfterPost();
    // The recent-list row whose Path is the open project's path (compared exactly: paths
    // differing in case are different files) takes the project's name, author and last
    // revision date; the list is then rebuilt through recentListChanged.
    void ABST_ProjeTabloAfterPost();
    // An edited operand row is about to be stored: the labels under the parameter boxes of
    // that operand are refreshed through operandLabelChanged.
    void DS_OPRDESUpdateData(const QString& opr, int adres, const QString& description);

    // What the windows above do when the data module tells them (empty: nothing).
    std::function<void()> recentListChanged;                                          // TForm1::dosyalistetara
    std::function<void(const QString&, const QString&, const QString&)> operandLabelChanged; // TForm1::Etiket_tazele

private:
    void bindWorkingCopyDatasets(const db::Database& d);
    void openWorkingCopyDatasets();
    void resetWorkingCopyDatasets();
    void setModified();

    ProductFolder product_;
    const platform::Settings& settings_;
    ProcessState& state_;
};

// AdresStr as a whole decimal number; 0 when it is not one.
int addressValue(const QString& adresStr);

} // namespace core
