// CConfigData: the automatic-order screen's settings, process-wide.
//
// The user id and securities firm's name are set by the screen at start and
// live in memory; the other settings are loaded from and saved to the data
// store per firm and user by CUserDataMng::LoadOrderConfigData and
// SaveOrderConfigData.  Values before anything was saved are the defaults
// below.  UI thread only.
#ifndef TERMINAL_USERSTORE_CONFIG_DATA_H_
#define TERMINAL_USERSTORE_CONFIG_DATA_H_

#include <string>

namespace terminal {

class CConfigData {
 public:
  static CConfigData& Instance();

  void SetUserId(std::string id) { user_id_ = std::move(id); }
  std::string GetUserId() const { return user_id_; }
  void SetSecurities(std::string name) { securities_ = std::move(name); }
  std::string GetSecurities() const { return securities_; }

  int GetBatchSquare() const { return batch_square_; }
  void SetBatchSquare(int v) { batch_square_ = v; }
  int GetBatchSquarePriceType() const { return batch_square_price_type_; }
  void SetBatchSquarePriceType(int v) { batch_square_price_type_ = v; }
  int GetTSMatching() const { return ts_matching_; }
  void SetTSMatching(int v) { ts_matching_ = v; }
  int GetAlarmAuto() const { return alarm_auto_; }
  void SetAlarmAuto(int v) { alarm_auto_ = v; }
  int GetAlarmSemiAuto() const { return alarm_semi_auto_; }
  void SetAlarmSemiAuto(int v) { alarm_semi_auto_ = v; }
  std::string GetAlarmAutoFile() const { return alarm_auto_file_; }
  void SetAlarmAutoFile(std::string v) { alarm_auto_file_ = std::move(v); }
  std::string GetAlarmSemiAutoFile() const { return alarm_semi_auto_file_; }
  void SetAlarmSemiAutoFile(std::string v) { alarm_semi_auto_file_ = std::move(v); }
  int GetAutoDelete() const { return auto_delete_; }
  void SetAutoDelete(int v) { auto_delete_ = v; }
  int GetPreserveTerm() const { return preserve_term_; }
  void SetPreserveTerm(int v) { preserve_term_ = v; }
  int GetWarning() const { return warning_; }
  void SetWarning(int v) { warning_ = v; }

  // Back to the defaults (the user id and firm stay).
  void ResetSettings();

 private:
  std::string user_id_;
  std::string securities_;
  int batch_square_ = 0;
  int batch_square_price_type_ = 0;
  int ts_matching_ = 0;
  int alarm_auto_ = 0;
  int alarm_semi_auto_ = 0;
  std::string alarm_auto_file_;
  std::string alarm_semi_auto_file_;
  int auto_delete_ = 0;
  int preserve_term_ = 3;  // months
  int warning_ = 0;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_CONFIG_DATA_H_
