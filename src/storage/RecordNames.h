#pragma once
// Names of the records the client keeps through Rms (before the variant suffix). Names
// built from a prefix take a number or a file name after it.
#include <string_view>

namespace kvo::RecordNames {

// Login and server choice.
inline constexpr std::string_view acc = "acc";
inline constexpr std::string_view pass = "pass";
inline constexpr std::string_view check = "check";
inline constexpr std::string_view userAo = "userAo";  // + server index
inline constexpr std::string_view passAo = "passAo";  // + server index
inline constexpr std::string_view svselect = "svselect";
inline constexpr std::string_view KVlink2 = "KVlink2";

// Start-up and options.
inline constexpr std::string_view clienttype = "clienttype";
inline constexpr std::string_view languageVersion = "languageVersion";
inline constexpr std::string_view version = "version";
inline constexpr std::string_view levelScreenKN = "levelScreenKN";
inline constexpr std::string_view lastZoomlevel = "lastZoomlevel";
inline constexpr std::string_view lowGraphic = "lowGraphic";
inline constexpr std::string_view serverchat = "serverchat";
inline constexpr std::string_view isPaintAura = "isPaintAura";
inline constexpr std::string_view isPaintAura2 = "isPaintAura2";
inline constexpr std::string_view isPlaySound = "isPlaySound";
inline constexpr std::string_view analog = "analog";
inline constexpr std::string_view viewchat = "viewchat";

// Cached server data.
inline constexpr std::string_view ResVersion = "ResVersion";
inline constexpr std::string_view KVdataVersion = "KVdataVersion";
inline constexpr std::string_view KVmapVersion = "KVmapVersion";
inline constexpr std::string_view KVskillVersion = "KVskillVersion";
inline constexpr std::string_view KVitemVersion = "KVitemVersion";
inline constexpr std::string_view KV_effect = "KV_effect";
inline constexpr std::string_view KV_image = "KV_image";
inline constexpr std::string_view KV_arrow = "KV_arrow";
inline constexpr std::string_view KV_dart = "KV_dart";
inline constexpr std::string_view KV_part = "KV_part";
inline constexpr std::string_view KV_skill = "KV_skill";
inline constexpr std::string_view KVmap = "KVmap";
inline constexpr std::string_view KVskill = "KVskill";
inline constexpr std::string_view KVitem0 = "KVitem0";
inline constexpr std::string_view KVitem1 = "KVitem1";
inline constexpr std::string_view KVitem2 = "KVitem2";
inline constexpr std::string_view KVitem100 = "KVitem100";
inline constexpr std::string_view KVdata = "KVdata";  // older combined data; only deleted

// Cached images and sounds.
inline constexpr std::string_view bgItem = "bgItem";          // + zoom level + image id
inline constexpr std::string_view imageByFile = "x";          // + zoom level + file name
inline constexpr std::string_view ImgByName = "ImgByName_";   // + zoom level + name
inline constexpr std::string_view music = "music_";           // + name
inline constexpr std::string_view ImageSource = "ImageSource";

// Dispatcher flags.
inline constexpr std::string_view AdminLink = "AdminLink";
inline constexpr std::string_view vci = "vci";

// Automation hub settings.
inline constexpr std::string_view isHighFps = "isHighFps";
inline constexpr std::string_view accManager = "accManager";
inline constexpr std::string_view buttonPositions = "buttonPositions";
inline constexpr std::string_view autoWakeUp = "autoWakeUp";
inline constexpr std::string_view newLogo = "new logo";
inline constexpr std::string_view logo = "logo";
inline constexpr std::string_view logoGif = "logoGif";
inline constexpr std::string_view editbutton = "editbutton";
inline constexpr std::string_view background = "background";
inline constexpr std::string_view anplayer = "anplayer";
inline constexpr std::string_view vietnamese = "vietnamese";
inline constexpr std::string_view IntroOff = "IntroOff";
inline constexpr std::string_view inventory = "inventory";
inline constexpr std::string_view effectinven = "effectinven";
inline constexpr std::string_view showid = "showid";

// Records holding passwords: kept sealed on disk. "passAo" takes the server index.
bool isPasswordRecord(std::string_view name);

}  // namespace kvo::RecordNames
