/*
 * Holds the fixed message texts of the login and registration dialogs, and maps the server's
 * refusal codes to them.
 */
#include "app/LogInTexts.h"

const char* const kDownloadPage = "http://127.0.0.1/nestiva/download.html";
const char* const kRegisterOkText = "恭喜您，注册成功！";
const char* const kNetworkFailedText = "网络不能连接，可能由于数据被防火墙拦截！";

std::string logInFailedText(int code)
{
    switch (code) {
    case -1: return "用户名或密码错误！";
    case 0:
        return "用户名已经处于登陆状态，可能原因：1、重新登录时间间隔太短，请等待几秒后在试；2、该用户名正在被某个用户使用。";
    case -2: return std::string("软件版本太低，需要下载最新版本！下载地址：") + kDownloadPage;
    // Codes other than -1, 0 and -2 give an empty string, which callers take as "show nothing".
    default: return std::string();
    }
}

std::string registerFailedText(int code)
{
    // Only -1 and -2 have their own reason; every other code gets the generic one.
    std::string reason = code == -1 ? "用户名已被注册" : code == -2 ? "邮箱已被注册使用" : "信息填写有误";
    return "注册失败，原因：" + reason;
}
