// File Manager and Folder Manager: file references and catalog records over
// POSIX paths, and the user's standard folders.
#pragma once

#include <CoreFoundation/CFBase.h>   // the platform's scalar types

#ifndef AXO_CARBON_FILE_TYPES
#define AXO_CARBON_FILE_TYPES
typedef UInt32 OSType;
typedef unsigned char Str63[64];
typedef unsigned char Str255[256];
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    noErr = 0,
    nsvErr = -35,              // no such volume or domain
    fnfErr = -43,              // no file or folder at that path
    paramErr = -50,            // bad argument, or the answer does not fit the buffer
    dirNFErr = -120,           // the folder is not there
};

// Folder domains and volumes.
enum
{
    kOnSystemDisk = -32768,
    kUserDomain = -32763,
};

enum
{
    kDontCreateFolder = 0,
    kCreateFolder = 1,
};

enum
{
    kPreferencesFolderType = 0x70726566,          // 'pref'
    kApplicationSupportFolderType = 0x61737570,   // 'asup'
};

// An opaque reference to an existing file or folder.
typedef struct FSRef
{
    UInt8 hidden[80];
} FSRef;

// The 70-byte file record: volume, parent folder and a Pascal name.
#pragma pack(push, 2)
typedef struct FSSpec
{
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
} FSSpec;
#pragma pack(pop)

typedef struct HFSUniStr255
{
    UInt16 length;
    UniChar unicode[255];
} HFSUniStr255;

typedef UInt32 FSCatalogInfoBitmap;
enum
{
    kFSCatInfoNone = 0x00000000,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoDataSizes = 0x00004000,
};

enum
{
    kFSNodeIsDirectoryMask = 0x0010,
};

typedef struct FSCatalogInfo
{
    UInt16 nodeFlags;
    UInt64 dataLogicalSize;
} FSCatalogInfo;

// Folder lookup. The folders are never created, whatever the create flag says.
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID);
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);

#ifdef __cplusplus
}
#endif
