<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>MainPanel</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Plot</source>
        <translation>绘图</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Tool</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Apperarance</source>
        <translation>外观</translation>
    </message>
    <message>
        <source>Windowstyle</source>
        <translation>窗口样式</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Line Plot</source>
        <translation>折线图</translation>
    </message>
    <message>
        <source>Pie and polar</source>
        <translation>饼图与极坐标图</translation>
    </message>
    <message>
        <source>Scatter Plot</source>
        <translation>散点图</translation>
    </message>
    <message>
        <source>Bar Plot</source>
        <translation>柱状图</translation>
    </message>
    <message>
        <source>Distributions Plot</source>
        <translation>分布图</translation>
    </message>
    <message>
        <source>Heatmap plot</source>
        <translation>热图</translation>
    </message>
    <message>
        <source>SNS plot</source>
        <translation>SNS 统计图</translation>
    </message>
    <message>
        <source>Frequency Plot</source>
        <translation>频域图</translation>
    </message>
    <message>
        <source>3D plot</source>
        <translation>三维图</translation>
    </message>
    <message>
        <source>Custom Plot</source>
        <translation>自定义绘图</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>折线</translation>
    </message>
    <message>
        <source>Stacked Line Y offset</source>
        <translation>Y 偏移堆叠折线</translation>
    </message>
    <message>
        <source>Stack Plot</source>
        <translation>堆积面积图</translation>
    </message>
    <message>
        <source>Stem Plot</source>
        <translation>茎状图</translation>
    </message>
    <message>
        <source>Pie</source>
        <translation>饼图</translation>
    </message>
    <message>
        <source>Line twinxy</source>
        <translation>双坐标轴折线</translation>
    </message>
    <message>
        <source>Line shareX</source>
        <translation>共享 X 轴折线</translation>
    </message>
    <message>
        <source>Error Band</source>
        <translation>误差带</translation>
    </message>
    <message>
        <source>Line + Hist</source>
        <translation>折线 + 直方图</translation>
    </message>
    <message>
        <source>Regression Plot</source>
        <translation>回归图</translation>
    </message>
    <message>
        <source>Scatter</source>
        <translation>散点</translation>
    </message>
    <message>
        <source>Scatter+Colormap+Bubble</source>
        <translation>散点+色图+气泡</translation>
    </message>
    <message>
        <source>Scatter + Label</source>
        <translation>散点 + 标签</translation>
    </message>
    <message>
        <source>Scatter + Histogram</source>
        <translation>散点 + 直方图</translation>
    </message>
    <message>
        <source>Scatter+kde+Histogram</source>
        <translation>散点+核密度+直方图</translation>
    </message>
    <message>
        <source>Scatter+ConfidenceEllipse</source>
        <translation>散点+置信椭圆</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>柱形图</translation>
    </message>
    <message>
        <source>Bar</source>
        <translation>条形图</translation>
    </message>
    <message>
        <source>Stacked Column</source>
        <translation>堆积柱形图</translation>
    </message>
    <message>
        <source>Stacked Bar</source>
        <translation>堆积条形图</translation>
    </message>
    <message>
        <source>Histogram</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>HistogramWeighted</source>
        <translation>加权直方图</translation>
    </message>
    <message>
        <source>KdeChart</source>
        <translation>核密度图</translation>
    </message>
    <message>
        <source>ViolinChart</source>
        <translation>小提琴图</translation>
    </message>
    <message>
        <source>BoxChart</source>
        <translation>箱线图</translation>
    </message>
    <message>
        <source>EventChart</source>
        <translation>事件图</translation>
    </message>
    <message>
        <source>hist frame</source>
        <translation>帧直方图</translation>
    </message>
    <message>
        <source>Hist2D</source>
        <translation>二维直方图</translation>
    </message>
    <message>
        <source>PcolorMesh</source>
        <translation>伪彩色网格图</translation>
    </message>
    <message>
        <source>Heatmap</source>
        <translation>热力图</translation>
    </message>
    <message>
        <source>Image show</source>
        <translation>图像显示</translation>
    </message>
    <message>
        <source>Contour</source>
        <translation>等高线图</translation>
    </message>
    <message>
        <source>Contour fill</source>
        <translation>填充等高线图</translation>
    </message>
    <message>
        <source>distributions</source>
        <translation>SNS 分布图</translation>
    </message>
    <message>
        <source>SNS_violinchart</source>
        <translation>SNS 小提琴图</translation>
    </message>
    <message>
        <source>PairPlot</source>
        <translation>成对关系图</translation>
    </message>
    <message>
        <source>psd plot</source>
        <translation>功率谱密度图</translation>
    </message>
    <message>
        <source>Line 3D</source>
        <translation>三维折线图</translation>
    </message>
    <message>
        <source>Scatter 3D</source>
        <translation>三维散点图</translation>
    </message>
    <message>
        <source>Wireframe 3D</source>
        <translation>三维线框图</translation>
    </message>
    <message>
        <source>Surface 3D</source>
        <translation>三维曲面图</translation>
    </message>
    <message>
        <source>Bar3D</source>
        <translation>三维柱状图</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Save Project as</source>
        <translation>项目另存为</translation>
    </message>
    <message>
        <source>Recent Project</source>
        <translation>最近的项目</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <source>Export Results</source>
        <translation>导出结果</translation>
    </message>
    <message>
        <source>Export Figure</source>
        <translation>导出图形</translation>
    </message>
    <message>
        <source>auto gc</source>
        <translation>回收内存</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>New Table</source>
        <translation>新建表格</translation>
    </message>
    <message>
        <source>Open Table</source>
        <translation>打开表格</translation>
    </message>
    <message>
        <source>View Data</source>
        <translation>查看数据</translation>
    </message>
    <message>
        <source>Import Data</source>
        <translation>导入数据</translation>
    </message>
    <message>
        <source>Merge Result</source>
        <translation>合并结果</translation>
    </message>
    <message>
        <source>Currve Fitting</source>
        <translation>曲线拟合</translation>
    </message>
    <message>
        <source>Cluster</source>
        <translation>聚类</translation>
    </message>
    <message>
        <source>Nanopore ToolBox</source>
        <translation>纳米孔工具箱</translation>
    </message>
    <message>
        <source>Cascade Show</source>
        <translation>层叠显示</translation>
    </message>
    <message>
        <source>TileSub Show</source>
        <translation>平铺显示</translation>
    </message>
    <message>
        <source>Minimized Show</source>
        <translation>最小化显示</translation>
    </message>
    <message>
        <source>Normal Show</source>
        <translation>正常显示</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Set Plot Style</source>
        <translation>设置绘图样式</translation>
    </message>
    <message>
        <source>Open Test Model</source>
        <translation>打开测试模型</translation>
    </message>
    <message>
        <source>Restart IpythonKernel</source>
        <translation>重启 IPython 内核</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>ImportFile</source>
        <translation>导入文件</translation>
    </message>
    <message>
        <source>Import Table</source>
        <translation>导入表格</translation>
    </message>
    <message>
        <source>View fitted Signal</source>
        <translation>查看拟合信号</translation>
    </message>
    <message>
        <source>Drop fitted Signal</source>
        <translation>删除拟合信号</translation>
    </message>
    <message>
        <source>To CSV</source>
        <translation>导出为 CSV</translation>
    </message>
    <message>
        <source>To Excel</source>
        <translation>导出为 Excel</translation>
    </message>
    <message>
        <source>To Matlab file</source>
        <translation>导出为 MATLAB 文件</translation>
    </message>
    <message>
        <source>To VlmTable</source>
        <translation>导出为 VlmTable</translation>
    </message>
    <message>
        <source>Import VLMfig</source>
        <translation>导入 VLMfig</translation>
    </message>
    <message>
        <source>Import Figure Folder</source>
        <translation>导入图形文件夹</translation>
    </message>
    <message>
        <source>DeleteCurrent</source>
        <translation>删除当前项</translation>
    </message>
    <message>
        <source>DeleteChecked</source>
        <translation>删除勾选项</translation>
    </message>
    <message>
        <source>DeleteAll</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>DeleteFolder</source>
        <translation>删除文件夹</translation>
    </message>
    <message>
        <source>DeleteAllFolder</source>
        <translation>删除所有文件夹</translation>
    </message>
    <message>
        <source>ExpandAall</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>CollapseAll</source>
        <translation>全部折叠</translation>
    </message>
    <message>
        <source>Export Table Folder</source>
        <translation>导出表格文件夹</translation>
    </message>
    <message>
        <source>Export Figure Folder</source>
        <translation>导出图形文件夹</translation>
    </message>
    <message>
        <source>Export Data Folder</source>
        <translation>导出数据文件夹</translation>
    </message>
    <message>
        <source>Merge Data</source>
        <translation>合并数据</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Folder%1</source>
        <translation>文件夹%1</translation>
    </message>
    <message>
        <source>lightblue</source>
        <translation>浅蓝</translation>
    </message>
    <message>
        <source>lightgray</source>
        <translation>浅灰</translation>
    </message>
    <message>
        <source>dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>darkblue</source>
        <translation>深蓝</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>frameless</source>
        <translation>无边框</translation>
    </message>
</context>
<context>
    <name>VlmTablePanel</name>
    <message>
        <source>NewSheet</source>
        <translation>新建工作表</translation>
    </message>
    <message>
        <source>DelSheet</source>
        <translation>删除工作表</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>NewCol</source>
        <translation>新建列</translation>
    </message>
    <message>
        <source>DelCols</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>DelRows</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>DropNanRows</source>
        <translation>删除空值行</translation>
    </message>
    <message>
        <source>Eval</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>DataLookup</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>AutoFill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>CopyData</source>
        <translation>复制数据</translation>
    </message>
    <message>
        <source>Patse</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Statics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Normalization</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>Cov</source>
        <translation>协方差</translation>
    </message>
    <message>
        <source>Corr</source>
        <translation>相关系数</translation>
    </message>
    <message>
        <source>Markovchain</source>
        <translation>马尔可夫链</translation>
    </message>
    <message>
        <source>Counts</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>拆分列</translation>
    </message>
    <message>
        <source>Pivot</source>
        <translation>透视</translation>
    </message>
    <message>
        <source>UnPivot</source>
        <translation>逆透视</translation>
    </message>
    <message>
        <source>Des</source>
        <translation>描述统计</translation>
    </message>
    <message>
        <source>OLSFit</source>
        <translation>最小二乘拟合</translation>
    </message>
    <message>
        <source>Addlog</source>
        <translation>添加日志</translation>
    </message>
    <message>
        <source>clearlog</source>
        <translation>清空日志</translation>
    </message>
    <message>
        <source>Clear the analysis log? Its entries cannot be restored.</source>
        <translation>清空分析日志？其中的记录无法恢复。</translation>
    </message>
    <message>
        <source>showlog</source>
        <translation>显示日志</translation>
    </message>
    <message>
        <source>exportlog</source>
        <translation>导出日志</translation>
    </message>
    <message>
        <source>copy sheet</source>
        <translation>复制工作表</translation>
    </message>
    <message>
        <source>transcope</source>
        <translation>转置</translation>
    </message>
    <message>
        <source>renamefields</source>
        <translation>重命名列</translation>
    </message>
    <message>
        <source>Concat</source>
        <translation>拼接</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>合并</translation>
    </message>
    <message>
        <source>DataSheet</source>
        <translation>数据表</translation>
    </message>
    <message>
        <source>TimeSum</source>
        <translation>时间汇总</translation>
    </message>
    <message>
        <source>Set Label As</source>
        <translation>设置标签为</translation>
    </message>
    <message>
        <source>Set Type As</source>
        <translation>设置类型为</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>工作表</translation>
    </message>
    <message>
        <source>Data Eval</source>
        <translation>数据计算</translation>
    </message>
    <message>
        <source>Data Query</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>Export VLMLog</source>
        <translation>导出 VLM 日志</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Func</source>
        <translation>函数</translation>
    </message>
</context>
<context>
    <name>SamplingRateDialog</name>
    <message>
        <source>Sampling Rate</source>
        <translation>采样率</translation>
    </message>
    <message>
        <source>A raw sample file does not record the rate at which it was sampled. Enter it to import the file:</source>
        <translation>原始采样文件不记录其采样率。请输入采样率以导入该文件：</translation>
    </message>
    <message>
        <source>Sampling rate (Hz):</source>
        <translation>采样率 (Hz)：</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no sampling rate: enter a positive whole number of samples per second, such as 500000.</source>
        <translation>“%1”不是有效的采样率：请输入每秒采样点数的正整数，例如 500000。</translation>
    </message>
</context>
<context>
    <name>VlmStatusbar</name>
    <message>
        <source>New Version is available!</source>
        <translation>有新版本可用！</translation>
    </message>
</context>
<context>
    <name>Velmora</name>
    <message>
        <source>PSD</source>
        <translation>功率谱密度</translation>
    </message>
    <message>
        <source>Computing the power spectral density...</source>
        <translation>正在计算功率谱密度...</translation>
    </message>
    <message>
        <source>Reading {} ...</source>
        <translation>正在读取 {} ……</translation>
    </message>
    <message>
        <source>Exporting {} ...</source>
        <translation>正在导出 {} ……</translation>
    </message>
    <message>
        <source>Cancelling after {} ...</source>
        <translation>{} 写完后取消……</translation>
    </message>
    <message>
        <source>The export was cancelled: %1 of %2 tables were written.</source>
        <translation>导出已取消：已写出 %2 个表格中的 %1 个。</translation>
    </message>
    <message>
        <source>Result Export cancelled!</source>
        <translation>结果导出已取消！</translation>
    </message>
    <message>
        <source>The export was cancelled: %1 of %2 figures were written.</source>
        <translation>导出已取消：已写出 %2 个图形中的 %1 个。</translation>
    </message>
    <message>
        <source>Figure Export cancelled!</source>
        <translation>图形导出已取消！</translation>
    </message>
    <message>
        <source>Export Figure</source>
        <translation>导出图形</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>The result sheet %1 was not added: no table window shows its table. Open the table and press Apply again.</source>
        <translation>结果表 %1 未添加：没有显示其表格的表格窗口。请打开该表格后再次点击“应用”。</translation>
    </message>
    <message>
        <source>The result sheet %1 was not added: its table was deleted from the project.</source>
        <translation>结果表 %1 未添加：其表格已从项目中删除。</translation>
    </message>
    <message>
        <source>The fit result was not added: the folder of its figure was deleted. Select the folder that is to hold it and press Apply again.</source>
        <translation>拟合结果未添加：其图形所在的文件夹已被删除。请先选择用于存放它的文件夹，再按“应用”。</translation>
    </message>
    <message>
        <source>The result sheet %1 was not added: its table went with its project, which was replaced or emptied since (New Project, Open Project, DeleteAllFolder).</source>
        <translation>结果表 %1 未添加：其表格已随所属项目一同关闭，此后该项目已被替换或清空（新建项目、打开项目、删除所有文件夹）。</translation>
    </message>
    <message>
        <source>The fit result was not added: the figure it came from went with its project, which was replaced or emptied since (New Project, Open Project, DeleteAllFolder).</source>
        <translation>拟合结果未添加：其来源图形已随所属项目一同关闭，此后该项目已被替换或清空（新建项目、打开项目、删除所有文件夹）。</translation>
    </message>
    <message>
        <source>New Table</source>
        <translation>新建表格</translation>
    </message>
    <message>
        <source>Select the folder that is to hold the new table first.</source>
        <translation>请先选择要存放新表格的文件夹。</translation>
    </message>
    <message>
        <source>Making the fitted traces...</source>
        <translation>正在生成拟合轨迹...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Updata</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>connection failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <source>The current version is the latest!</source>
        <translation>当前已是最新版本！</translation>
    </message>
    <message>
        <source>New version {} is available!</source>
        <translation>有新版本 {} 可用！</translation>
    </message>
    <message>
        <source>Load Build in Test Model</source>
        <translation>加载内置测试模型</translation>
    </message>
    <message>
        <source>Load Project will delete current data, please confirm!)</source>
        <translation>加载项目将删除当前数据，请确认！</translation>
    </message>
    <message>
        <source>Project loaded incompletely!</source>
        <translation>项目未完全加载！</translation>
    </message>
    <message>
        <source>The project {} could not be read completely:</source>
        <translation>项目 {} 未能完整读取：</translation>
    </message>
    <message>
        <source>%1: the data item %2 of unknown kind %3 was left out</source>
        <translation>%1：未知类型 %3 的数据项 %2 被略去</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read: %2

Velmora starts with the default settings; the file is kept as %3.</source>
        <translation>无法读取设置文件 %1：%2

Velmora 将使用默认设置启动；原文件已另存为 %3。</translation>
    </message>
    <message>
        <source>The settings file %1 cannot be read: %2

Velmora starts with the default settings and leaves the file as it is; changes to the settings will not be kept.</source>
        <translation>无法读取设置文件 %1：%2

Velmora 将使用默认设置启动，原文件保持不变；对设置的更改不会被保留。</translation>
    </message>
    <message>
        <source>Velmora cannot start: %1</source>
        <translation>Velmora 无法启动：%1</translation>
    </message>
    <message>
        <source>The settings cannot be saved: %1

Velmora starts with the settings read from the file; changes to them will not be kept.</source>
        <translation>无法保存设置：%1

Velmora 将使用从文件读取的设置启动；对设置的更改不会被保留。</translation>
    </message>
    <message>
        <source>Velmora cannot start: %1

The settings are read from %2. A settings file that lacks a setting the window needs is made anew from the defaults at the next start once it is moved away.</source>
        <translation>Velmora 无法启动：%1

设置读取自 %2。若设置文件缺少窗口所需的设置，将其移走后，下次启动时会按默认值重新创建。</translation>
    </message>
    <message>
        <source>Saving the project will not keep the data items left out.</source>
        <translation>保存项目不会保留被略去的数据项。</translation>
    </message>
    <message>
        <source>%1: the folder was left out: the file&apos;s directory does not list it</source>
        <translation>%1：该文件夹被略去：文件的目录中没有列出它</translation>
    </message>
    <message>
        <source>Saving the project will not keep the folders left out.</source>
        <translation>保存项目不会保留被略去的文件夹。</translation>
    </message>
    <message>
        <source>%1: the folder could not be read: %2</source>
        <translation>%1：无法读取该文件夹：%2</translation>
    </message>
    <message>
        <source>%1: %2 could not be read, the folder holds what came before it: %3</source>
        <translation>%1：无法读取 %2，该文件夹保留了它之前读取的内容：%3</translation>
    </message>
    <message>
        <source>Saving the project will not keep what could not be read.</source>
        <translation>保存项目不会保留无法读取的部分。</translation>
    </message>
    <message>
        <source>What was read stays open as an unsaved project; save it under a new name to keep the file as it is.</source>
        <translation>已读取的内容将作为未保存的项目保持打开；请以新名称保存，以保留原文件不变。</translation>
    </message>
    <message>
        <source>Ok closes Velmora without saving the project; No keeps the window open.</source>
        <translation>“确定”将关闭 Velmora 且不保存项目；“否”将保持窗口打开。</translation>
    </message>
    <message>
        <source>memory waring</source>
        <translation>内存警告</translation>
    </message>
    <message>
        <source>In progress Open Project ...</source>
        <translation>正在打开项目...</translation>
    </message>
    <message>
        <source>Open Project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <source>Project Load success!</source>
        <translation>项目加载成功！</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>保存项目</translation>
    </message>
    <message>
        <source>Project saving ......</source>
        <translation>正在保存项目......</translation>
    </message>
    <message>
        <source>Project saving finished</source>
        <translation>项目保存完成</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Load Project</source>
        <translation>加载项目</translation>
    </message>
    <message>
        <source>Load Project will delete current data!)</source>
        <translation>加载项目将删除当前数据！</translation>
    </message>
    <message>
        <source>File load Failed!</source>
        <translation>文件加载失败！</translation>
    </message>
    <message>
        <source>File load success!</source>
        <translation>文件加载成功！</translation>
    </message>
    <message>
        <source>Save Data</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>Save Table Folder</source>
        <translation>保存表格文件夹</translation>
    </message>
    <message>
        <source>Save Figure Folder</source>
        <translation>保存图形文件夹</translation>
    </message>
    <message>
        <source>Data export succeed!</source>
        <translation>数据导出成功！</translation>
    </message>
    <message>
        <source>Data folder export succeed!</source>
        <translation>数据文件夹导出成功！</translation>
    </message>
    <message>
        <source>Result Export Success!</source>
        <translation>结果导出成功！</translation>
    </message>
    <message>
        <source>Please set checked the result needed export!</source>
        <translation>请勾选需要导出的结果！</translation>
    </message>
    <message>
        <source>Path not exist</source>
        <translation>路径不存在</translation>
    </message>
    <message>
        <source>Figure Export Success!</source>
        <translation>图形导出成功！</translation>
    </message>
    <message>
        <source>Please set checked the figure needed export!</source>
        <translation>请勾选需要导出的图形！</translation>
    </message>
    <message>
        <source>Please set checked the Table needed merge!</source>
        <translation>请勾选需要合并的表格！</translation>
    </message>
    <message>
        <source>Cannot merge the selected files!</source>
        <translation>无法合并所选文件！</translation>
    </message>
    <message>
        <source>Export Result</source>
        <translation>导出结果</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Please confirm the file have saved!</source>
        <translation>请确认文件已保存！</translation>
    </message>
    <message>
        <source>Open vlmfigure file</source>
        <translation>打开 vlmfigure 文件</translation>
    </message>
    <message>
        <source>Open vlmfigure Folder</source>
        <translation>打开 vlmfigure 文件夹</translation>
    </message>
    <message>
        <source>CPU:%1% | Memory: %2M (%3%)</source>
        <translation>CPU：%1% | 内存：%2M（%3%）</translation>
    </message>
    <message>
        <source>Not supportted data file format</source>
        <translation>不支持的数据文件格式</translation>
    </message>
    <message>
        <source>File Load success</source>
        <translation>文件加载成功</translation>
    </message>
    <message>
        <source>In progress Open Project </source>
        <translation>正在打开项目 </translation>
    </message>
    <message>
        <source>Delete all folders</source>
        <translation>删除所有文件夹</translation>
    </message>
    <message>
        <source>DeleteAllFolder removes every folder of the project with all its data, tables and figures. This cannot be undone.</source>
        <translation>“删除所有文件夹”将移除项目中的每个文件夹及其全部数据、表格和图形。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes empties the project; No keeps it.</source>
        <translation>“是”将清空项目；“否”将保留项目。</translation>
    </message>
    <message>
        <source>Delete folder</source>
        <translation>删除文件夹</translation>
    </message>
    <message>
        <source>DeleteFolder removes the folder %1 with all its data, tables and figures. This cannot be undone.</source>
        <translation>“删除文件夹”将移除文件夹 %1 及其全部数据、表格和图形。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes deletes the folder; No keeps it.</source>
        <translation>“是”将删除文件夹；“否”将保留文件夹。</translation>
    </message>
    <message>
        <source>The item %1 of %2 goes with all it holds. This cannot be undone.</source>
        <translation>%2 中的项目 %1 将连同其全部内容一起删除。此操作无法撤销。</translation>
    </message>
    <message>
        <source>The %1 items of %2 go with all they hold: %3. This cannot be undone.</source>
        <translation>%2 中的 %1 个项目将连同其全部内容一起删除：%3。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Delete items</source>
        <translation>删除项目</translation>
    </message>
    <message>
        <source>Yes deletes them; No keeps them.</source>
        <translation>“是”将删除它们；“否”将保留它们。</translation>
    </message>
    <message>
        <source>The fitted signal of the item %1 of %2 goes; the item and its sheets stay. This cannot be undone.</source>
        <translation>%2 中项目 %1 的拟合信号将被删除；项目及其工作表保留。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes drops it; No keeps it.</source>
        <translation>“是”将删除它；“否”将保留它。</translation>
    </message>
    <message>
        <source>Select the folder to delete first.</source>
        <translation>请先选择要删除的文件夹。</translation>
    </message>
    <message>
        <source>%1 was changed on the disk after this window opened or saved it, by another program or another Velmora window.

Save replaces it with the project shown here, and what was saved there is lost; Cancel keeps the file as it is (Save Project as can keep both).</source>
        <translation>%1 在本窗口打开或保存之后已在磁盘上被其他程序或另一个 Velmora 窗口更改。

“保存”将用此处显示的项目替换该文件，其中已保存的内容将丢失；“取消”将保留该文件不变（“项目另存为”可同时保留两者）。</translation>
    </message>
    <message>
        <source>File loaded incompletely!</source>
        <translation>文件未完整加载！</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <source>No web browser could be started to show the installation page. Open this address in a browser to install the new version:</source>
        <translation>无法启动网页浏览器来显示安装页面。请在浏览器中打开以下地址安装新版本：</translation>
    </message>
    <message>
        <source>No web browser could be started to show the help page. Open this address in a browser to read it:</source>
        <translation>无法启动网页浏览器来显示帮助页面。请在浏览器中打开以下地址阅读：</translation>
    </message>
    <message>
        <source>Open Table</source>
        <translation>打开表格</translation>
    </message>
    <message>
        <source>Project open failed!</source>
        <translation>项目打开失败！</translation>
    </message>
    <message>
        <source>Project saving failed!</source>
        <translation>项目保存失败！</translation>
    </message>
    <message>
        <source>Recent Project</source>
        <translation>最近的项目</translation>
    </message>
    <message>
        <source>The file {} was loaded incompletely:</source>
        <translation>文件 {} 未完整加载：</translation>
    </message>
    <message>
        <source>The file {} was not loaded.</source>
        <translation>文件 {} 未加载。</translation>
    </message>
    <message>
        <source>The project has unsaved changes. Save saves it first; Discard drops the changes; Cancel keeps the project as it is.</source>
        <translation>项目有未保存的更改。“保存”先保存项目；“丢弃”放弃这些更改；“取消”使项目保持原样。</translation>
    </message>
    <message>
        <source>These files could not be imported:</source>
        <translation>以下文件未能导入：</translation>
    </message>
    <message>
        <source>These files were imported with values changed:</source>
        <translation>以下文件已导入，但部分数值有改变：</translation>
    </message>
    <message>
        <source>Velmora keeps no list of recent projects. Open a project file with Open Project (Ctrl+O) or drop it on the folder tree.</source>
        <translation>Velmora 不保存最近的项目列表。请用“打开项目”（Ctrl+O）打开项目文件，或将其拖放到文件夹树上。</translation>
    </message>
    <message>
        <source>View Data</source>
        <translation>查看数据</translation>
    </message>
    <message>
        <source>the file holds no table</source>
        <translation>文件中没有表格</translation>
    </message>
</context>
<context>
    <name>Fig2DCore</name>
    <message>
        <source>%1 (kept in the figure file, not drawn)</source>
        <translation>%1（保留在图形文件中，未绘制）</translation>
    </message>
    <message>
        <source>%1: the axes settings were not applied: %2 (kept in the figure file)</source>
        <translation>%1：坐标轴设置未应用：%2（保留在图形文件中）</translation>
    </message>
    <message>
        <source>the figure settings were not applied: %1 (kept in the figure file)</source>
        <translation>图形设置未应用：%1（保留在图形文件中）</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Drawing the figure...</source>
        <translation>正在绘制图形...</translation>
    </message>
    <message>
        <source>Copying the figure...</source>
        <translation>正在复制图形...</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>正在停止...</translation>
    </message>
    <message>
        <source>Statistical figure</source>
        <translation>统计图</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The figure would be %1 x %2 pixels, more than the 65535 a side a figure can be drawn with: choose smaller or fewer facets.</source>
        <translation>图形将为 %1 x %2 像素，超出可绘制图形每边 65535 像素的上限：请选用更小或更少的分面。</translation>
    </message>
    <message>
        <source>Delete the element %1 and the data it shows?</source>
        <translation>删除元素 %1 及其显示的数据？</translation>
    </message>
    <message>
        <source>Copy To Ai</source>
        <translation>复制到 AI</translation>
    </message>
    <message>
        <source>Copy as Bitmap</source>
        <translation>复制为位图</translation>
    </message>
    <message>
        <source>refreash</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>copy all setup</source>
        <translation>复制全部设置</translation>
    </message>
    <message>
        <source>paste all setup</source>
        <translation>粘贴全部设置</translation>
    </message>
    <message>
        <source>export fig</source>
        <translation>导出图形</translation>
    </message>
    <message>
        <source>Add infinity line</source>
        <translation>添加无限直线</translation>
    </message>
    <message>
        <source>Add infinity span</source>
        <translation>添加无限区间</translation>
    </message>
    <message>
        <source>Reset original view</source>
        <translation>重置为原始视图</translation>
    </message>
    <message>
        <source>Back to previous view</source>
        <translation>后退到上一视图</translation>
    </message>
    <message>
        <source>Forward to next view</source>
        <translation>前进到下一视图</translation>
    </message>
    <message>
        <source>Left button pans, Right button zooms</source>
        <translation>左键平移，右键缩放</translation>
    </message>
    <message>
        <source>Zoom to rectangl</source>
        <translation>矩形缩放</translation>
    </message>
    <message>
        <source>Configure subplot</source>
        <translation>配置子图</translation>
    </message>
    <message>
        <source>Plot Setup</source>
        <translation>绘图设置</translation>
    </message>
    <message>
        <source>Figure Save</source>
        <translation>保存图形</translation>
    </message>
    <message>
        <source>autoscale</source>
        <translation>自动缩放</translation>
    </message>
    <message>
        <source>ExpandAall</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <source>CollapseAll</source>
        <translation>全部折叠</translation>
    </message>
    <message>
        <source>delete artist</source>
        <translation>删除图元</translation>
    </message>
    <message>
        <source>delete Axes</source>
        <translation>删除坐标轴</translation>
    </message>
    <message>
        <source>Add twin Xaxis</source>
        <translation>添加双 X 轴</translation>
    </message>
    <message>
        <source>Add twin Yaxis</source>
        <translation>添加双 Y 轴</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Delete the current figure!</source>
        <translation>将删除当前图形！</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>This type axes don't support twin axis!</source>
        <translation>该类型的坐标轴不支持双轴！</translation>
    </message>
    <message>
        <source>Waraing</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>It seems have already a twinx exist</source>
        <translation>似乎已存在双 X 轴</translation>
    </message>
    <message>
        <source>It seems have already a twiny exist</source>
        <translation>似乎已存在双 Y 轴</translation>
    </message>
    <message>
        <source>Paste Error</source>
        <translation>粘贴错误</translation>
    </message>
    <message>
        <source>Not parm have in copy.</source>
        <translation>剪贴板中没有参数。</translation>
    </message>
    <message>
        <source>Export VLM Figure</source>
        <translation>导出 VLM 图形</translation>
    </message>
    <message>
        <source>Figure Options</source>
        <translation>图形选项</translation>
    </message>
    <message>
        <source>The settings of the element %1 were refused.</source>
        <translation>元素 %1 的设置被拒绝。</translation>
    </message>
    <message>
        <source>The settings of the element %1 were refused: %2</source>
        <translation>元素 %1 的设置被拒绝：%2</translation>
    </message>
</context>
<context>
    <name>DaraveveVidaZodUi</name>
    <message>
        <source>Pore Size</source>
        <translation>孔径计算</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>加载</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>RawPlot</source>
        <translation>原始数据图</translation>
    </message>
    <message>
        <source>FitPlot</source>
        <translation>拟合图</translation>
    </message>
    <message>
        <source>autoscale</source>
        <translation>自动缩放</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>ShowCursor</source>
        <translation>显示游标</translation>
    </message>
    <message>
        <source>addsignal</source>
        <translation>添加信号</translation>
    </message>
    <message>
        <source>ResetAll</source>
        <translation>全部重置</translation>
    </message>
    <message>
        <source>ClearAll</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>query</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>Unmark</source>
        <translation>取消标记</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>ExportMS</source>
        <translation>导出标记信号</translation>
    </message>
    <message>
        <source>ExportRawData</source>
        <translation>导出原始数据</translation>
    </message>
    <message>
        <source>ShowIPY</source>
        <translation>显示 IPython</translation>
    </message>
    <message>
        <source>InfoFig</source>
        <translation>信息图</translation>
    </message>
    <message>
        <source>Hist</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>STFT</source>
        <translation>STFT 分析</translation>
    </message>
    <message>
        <source>PSD</source>
        <translation>PSD 分析</translation>
    </message>
    <message>
        <source>Superlets</source>
        <translation>Superlets 分析</translation>
    </message>
    <message>
        <source>rcplots</source>
        <translation>递归图</translation>
    </message>
    <message>
        <source>del signal</source>
        <translation>删除信号</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Export Result Table</source>
        <translation>导出结果表</translation>
    </message>
    <message>
        <source>Export Rawdata</source>
        <translation>导出原始数据</translation>
    </message>
    <message>
        <source>PSD Analysis Setup</source>
        <translation>PSD 分析设置</translation>
    </message>
    <message>
        <source>STFT Analysis Setup</source>
        <translation>STFT 分析设置</translation>
    </message>
    <message>
        <source>Superlets Analysis Setup</source>
        <translation>Superlets 分析设置</translation>
    </message>
    <message>
        <source>Open Python file</source>
        <translation>打开 Python 文件</translation>
    </message>
    <message>
        <source>Mark Signal</source>
        <translation>标记信号</translation>
    </message>
    <message>
        <source>UnMark Signal</source>
        <translation>取消标记信号</translation>
    </message>
    <message>
        <source>%1 must be a whole number, not &quot;%2&quot;.</source>
        <translation>%1 必须是整数，而不是“%2”。</translation>
    </message>
    <message>
        <source>Recurrence Plot Analysis Setup</source>
        <translation>递归图分析设置</translation>
    </message>
</context>
<context>
    <name>SampleRecordPanel</name>
    <message>
        <source>The channel changed while the work went on; nothing was changed by it.</source>
        <translation>处理期间通道已被更改；本次处理未作任何更改。</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>PSD</source>
        <translation>PSD 分析</translation>
    </message>
    <message>
        <source>to Table</source>
        <translation>转为表格</translation>
    </message>
    <message>
        <source>ToMatFile</source>
        <translation>导出 MAT 文件</translation>
    </message>
    <message>
        <source>Detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>反转</translation>
    </message>
    <message>
        <source>Hist</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>I-V</source>
        <translation>I-V 曲线</translation>
    </message>
    <message>
        <source>dropdata</source>
        <translation>删除数据</translation>
    </message>
    <message>
        <source>concat</source>
        <translation>拼接</translation>
    </message>
    <message>
        <source>extend Cursors</source>
        <translation>展开游标</translation>
    </message>
    <message>
        <source>Bring Cursors</source>
        <translation>调出游标</translation>
    </message>
    <message>
        <source>Bring Cursor1</source>
        <translation>调出游标 1</translation>
    </message>
    <message>
        <source>Bring Cursor2</source>
        <translation>调出游标 2</translation>
    </message>
    <message>
        <source>autoscale</source>
        <translation>自动缩放</translation>
    </message>
    <message>
        <source>Nanopore</source>
        <translation>纳米孔分析</translation>
    </message>
    <message>
        <source>denoise</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基线校正</translation>
    </message>
    <message>
        <source>eval</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>superlets</source>
        <translation>Superlets 分析</translation>
    </message>
    <message>
        <source>daravevevidazod </source>
        <translation>纳米孔工具箱 </translation>
    </message>
    <message>
        <source>ToMusic </source>
        <translation>转为音频 </translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Time (s)</source>
        <translation>时间 (s)</translation>
    </message>
    <message>
        <source>idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>baseline %1%2</source>
        <translation>基线 %1%2</translation>
    </message>
    <message>
        <source>baseline %1 %2</source>
        <translation>基线 %1 %2</translation>
    </message>
    <message>
        <source>threshold %1%2</source>
        <translation>阈值 %1%2</translation>
    </message>
    <message>
        <source>threshold %1 %2</source>
        <translation>阈值 %1 %2</translation>
    </message>
    <message>
        <source>Sampling rate: %1 Hz</source>
        <translation>采样率：%1 Hz</translation>
    </message>
    <message>
        <source>The rate at which the channel on view was sampled; click to correct it</source>
        <translation>显示中通道的采样率；点击可更正</translation>
    </message>
    <message>
        <source>A sampling rate must be a positive number of hertz, not %1.</source>
        <translation>采样率必须是正的赫兹数，而不是 %1。</translation>
    </message>
    <message>
        <source>Sampling rate set to %1 Hz.</source>
        <translation>采样率已设为 %1 Hz。</translation>
    </message>
</context>
<context>
    <name>Dialog_datapad</name>
    <message>
        <source>DataPad</source>
        <translation>数据填充</translation>
    </message>
    <message>
        <source>linspace</source>
        <translation>线性间隔</translation>
    </message>
    <message>
        <source>logspace</source>
        <translation>对数间隔</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>随机</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>起始值</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>步长</translation>
    </message>
</context>
<context>
    <name>DaraveveVidaZod</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>A run is still going on: closing stops it, and its results are lost.</source>
        <translation>分析仍在运行：关闭会停止它，其结果将丢失。</translation>
    </message>
    <message>
        <source>A run is still going on: opening a model file stops it, and its results are lost.</source>
        <translation>分析仍在运行：打开模型文件会停止它，其结果将丢失。</translation>
    </message>
    <message>
        <source>The model has changed since it was last saved or loaded.</source>
        <translation>模型自上次保存或载入以来已更改。</translation>
    </message>
    <message>
        <source>The model was changed while the run went on.</source>
        <translation>运行期间模型已被更改。</translation>
    </message>
    <message>
        <source>Yes puts the results of the run in place of those changes; No keeps them and drops the results of the run.</source>
        <translation>“是”以本次运行的结果替换这些更改；“否”保留这些更改并舍弃本次运行的结果。</translation>
    </message>
    <message>
        <source>A model file was loaded while the run went on: the results of the run went with the model it replaced.</source>
        <translation>运行期间载入了模型文件：本次运行的结果随被替换的模型一并舍弃。</translation>
    </message>
    <message>
        <source>The results of the run were not applied: the changes made while it ran were kept.</source>
        <translation>本次运行的结果未被采用：运行期间所做的更改已保留。</translation>
    </message>
    <message>
        <source>Yes closes the toolbox without saving; No keeps it open.</source>
        <translation>“是”不保存即关闭工具箱；“否”保持其打开。</translation>
    </message>
    <message>
        <source>Open Model</source>
        <translation>打开模型</translation>
    </message>
    <message>
        <source>Yes opens the file without saving; No keeps the model as it is.</source>
        <translation>“是”不保存即打开该文件；“否”保持模型不变。</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Yes runs it without saving, and its results replace the ones shown; No keeps them.</source>
        <translation>“是”不保存即运行，其结果将替换当前显示的结果；“否”保留当前结果。</translation>
    </message>
    <message>
        <source>del signal</source>
        <translation>删除信号</translation>
    </message>
    <message>
        <source>Deleting removes the signal %1 and its result table. This cannot be undone.</source>
        <translation>删除将移除信号 %1 及其结果表。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Reset clears the result table of the signal %1 and its fit. This cannot be undone.</source>
        <translation>重置将清除信号 %1 的结果表及其拟合。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes deletes it; No keeps it.</source>
        <translation>“是”删除它；“否”保留它。</translation>
    </message>
    <message>
        <source>ResetAll</source>
        <translation>全部重置</translation>
    </message>
    <message>
        <source>ResetAll clears the result table of every signal and the fit. This cannot be undone.</source>
        <translation>全部重置将清除每个信号的结果表和拟合。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes clears them; No keeps them.</source>
        <translation>“是”清除它们；“否”保留它们。</translation>
    </message>
    <message>
        <source>ClearAll</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>UnMark Signal</source>
        <translation>取消标记信号</translation>
    </message>
    <message>
        <source>UnMark Signal clears every mark of the result table of the signal %1. This cannot be undone.</source>
        <translation>取消标记信号将清除信号 %1 的结果表中的所有标记。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Unmark</source>
        <translation>取消标记</translation>
    </message>
    <message>
        <source>Unmark clears the marks of every result table. This cannot be undone.</source>
        <translation>取消标记将清除所有结果表的标记。此操作无法撤销。</translation>
    </message>
    <message>
        <source>ClearAll removes every signal and its result table. This cannot be undone.</source>
        <translation>全部清除将移除所有信号及其结果表。此操作无法撤销。</translation>
    </message>
    <message>
        <source>Yes removes them; No keeps them.</source>
        <translation>“是”移除它们；“否”保留它们。</translation>
    </message>
    <message>
        <source>The run gave no signals: the signal list was kept as it was.</source>
        <translation>本次运行未得到信号：信号列表保持不变。</translation>
    </message>
    <message>
        <source>The histogram figure is not available.</source>
        <translation>直方图不可用。</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Before IDMS, need run cutsignal first!</source>
        <translation>运行 IDMS 之前，需要先运行 cutsignal！</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>finished!</source>
        <translation>完成！</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Move step line</source>
        <translation>移动台阶线</translation>
    </message>
    <message>
        <source>The toolbox holds no trace yet: open one from a sampled signal or load a model file.</source>
        <translation>工具箱中还没有数据：请从采样信号打开，或加载模型文件。</translation>
    </message>
    <message>
        <source>No signal has a result table yet: analyse the trace or confirm the steps of a signal first.</source>
        <translation>还没有信号带有结果表：请先分析数据，或确认某个信号的台阶。</translation>
    </message>
    <message>
        <source>The summary figure draws the columns &quot;Current&quot; and &quot;Time&quot; of the result tables, and the tables of %1 have no &quot;%2&quot;: nothing was drawn.</source>
        <translation>汇总图绘制结果表的“Current”和“Time”两列，而 %1 的结果表没有“%2”列：未绘制任何内容。</translation>
    </message>
    <message>
        <source>export Table Result Finished!</source>
        <translation>结果表导出完成！</translation>
    </message>
    <message>
        <source>exportRawData Finished!</source>
        <translation>原始数据导出完成！</translation>
    </message>
    <message>
        <source>There is no region to cut: switch on &quot;Manual&quot; first.</source>
        <translation>没有可截取的区域：请先打开“手动”。</translation>
    </message>
    <message>
        <source>There is no signal: cut one first (&quot;Manual&quot; or the model &quot;cutsignal&quot;).</source>
        <translation>没有信号：请先截取一个（“手动”或模型“cutsignal”）。</translation>
    </message>
    <message>
        <source>No signal is selected: select one in the signal list first.</source>
        <translation>未选中信号：请先在信号列表中选择一个。</translation>
    </message>
    <message>
        <source>The result table of %1 gives no start time (&quot;InitialTime&quot;), as the tables of IDMS do not: its marked stages cannot be cut from the trace. Nothing was exported.</source>
        <translation>%1 的结果表没有起始时间（“InitialTime”），IDMS 的结果表都没有：无法从迹线中截取其标记的阶段。未导出任何内容。</translation>
    </message>
    <message>
        <source>The marked stage %2 of %1 cannot be placed on the trace: a start (&quot;InitialTime&quot;) or a length (&quot;Time&quot;) that places it is not a number. Nothing was exported.</source>
        <translation>%1 中标记的阶段 %2 无法定位到迹线上：确定其位置的起始时间（“InitialTime”）或时长（“Time”）不是数值。未导出任何内容。</translation>
    </message>
    <message>
        <source>Select a signal to delete.</source>
        <translation>请先选择要删除的信号。</translation>
    </message>
    <message>
        <source>Model save finished!</source>
        <translation>模型保存完成！</translation>
    </message>
    <message>
        <source>Model version &lt; 2.3.0. Pleause use the previous toolbox. </source>
        <translation>模型版本 &lt; 2.3.0。请使用旧版工具箱。</translation>
    </message>
    <message>
        <source>Model Load succeed!</source>
        <translation>模型加载成功！</translation>
    </message>
    <message>
        <source>No stage is marked: nothing was exported.</source>
        <translation>没有标记的阶段：未导出任何文件。</translation>
    </message>
    <message>
        <source>Export markersignal finished!</source>
        <translation>标记信号导出完成！</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>电流</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>%1, unextracted</source>
        <translation>%1，未提取</translation>
    </message>
    <message>
        <source>Signal%1,extracted!</source>
        <translation>信号%1，已提取！</translation>
    </message>
    <message>
        <source>A stage holds no samples; move its time line back.</source>
        <translation>某个阶段不含采样点；请将它的时间线移回。</translation>
    </message>
    <message>
        <source>In single step model only 2 boundary point needed!</source>
        <translation>单台阶模型只需要 2 个边界点！</translation>
    </message>
    <message>
        <source>only one boundary!</source>
        <translation>只有一个边界！</translation>
    </message>
    <message>
        <source>Confirm steps</source>
        <translation>确认台阶</translation>
    </message>
    <message>
        <source>baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>正在停止...</translation>
    </message>
    <message>
        <source>Computing the superlet map...</source>
        <translation>正在计算 Superlets 图...</translation>
    </message>
    <message>
        <source>The superlet map was stopped.</source>
        <translation>Superlets 图已停止。</translation>
    </message>
    <message>
        <source>Computing the recurrence plot...</source>
        <translation>正在计算递归图...</translation>
    </message>
    <message>
        <source>The recurrence plot was stopped.</source>
        <translation>递归图已停止。</translation>
    </message>
    <message>
        <source>Computing the spectral density...</source>
        <translation>正在计算功率谱密度...</translation>
    </message>
    <message>
        <source>The spectral density was stopped.</source>
        <translation>功率谱密度计算已停止。</translation>
    </message>
    <message>
        <source>Computing the STFT map...</source>
        <translation>正在计算 STFT 图...</translation>
    </message>
    <message>
        <source>The STFT map was stopped.</source>
        <translation>STFT 图已停止。</translation>
    </message>
    <message>
        <source>Computing the histogram...</source>
        <translation>正在计算直方图...</translation>
    </message>
    <message>
        <source>The histogram was stopped.</source>
        <translation>直方图计算已停止。</translation>
    </message>
    <message>
        <source>Exporting the raw data...</source>
        <translation>正在导出原始数据...</translation>
    </message>
    <message>
        <source>The raw data export was stopped. %1 file(s) were written.</source>
        <translation>原始数据导出已停止。已写入 %1 个文件。</translation>
    </message>
    <message>
        <source>Exporting the marked stages...</source>
        <translation>正在导出标记的阶段...</translation>
    </message>
    <message>
        <source>The marked stage export was stopped. %1 file(s) were written.</source>
        <translation>标记阶段导出已停止。已写入 %1 个文件。</translation>
    </message>
    <message>
        <source>Exporting the result table...</source>
        <translation>正在导出结果表...</translation>
    </message>
    <message>
        <source>The result table export was stopped. No file was written.</source>
        <translation>结果表导出已停止。未写入文件。</translation>
    </message>
    <message>
        <source>Saving the model file...</source>
        <translation>正在保存模型文件...</translation>
    </message>
    <message>
        <source>Loading the model file...</source>
        <translation>正在加载模型文件...</translation>
    </message>
    <message>
        <source>PSD analysis Finished!</source>
        <translation>PSD 分析完成！</translation>
    </message>
    <message>
        <source>The signal window holds no samples.</source>
        <translation>信号窗口中没有采样点。</translation>
    </message>
    <message>
        <source>Finished: no signal matches the selection, nothing was written.</source>
        <translation>完成：没有符合所选条件的信号，未写入任何文件。</translation>
    </message>
    <message>
        <source>Finished: %1 files written.</source>
        <translation>完成：已写入 %1 个文件。</translation>
    </message>
</context>
<context>
    <name>ConcatTable</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>sheet</source>
        <translation>工作表</translation>
    </message>
    <message>
        <source>axis</source>
        <translation>轴向</translation>
    </message>
    <message>
        <source>join</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <source>inner</source>
        <translation>内连接</translation>
    </message>
    <message>
        <source>outer</source>
        <translation>外连接</translation>
    </message>
    <message>
        <source>Column index</source>
        <translation>列索引</translation>
    </message>
    <message>
        <source>keys</source>
        <translation>键</translation>
    </message>
    <message>
        <source>input a list separate with&quot;,&quot;</source>
        <translation>输入以“,”分隔的列表</translation>
    </message>
    <message>
        <source>Concat Sheet</source>
        <translation>拼接工作表</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Only one sheet is selected！</source>
        <translation>只选择了一个工作表！</translation>
    </message>
</context>
<context>
    <name>CurveFitPanel</name>
    <message>
        <source>Copy To Ai</source>
        <translation>复制到 AI</translation>
    </message>
    <message>
        <source>Copy as Bitmap</source>
        <translation>复制为位图</translation>
    </message>
    <message>
        <source>Copy fit result parm</source>
        <translation>复制拟合结果参数</translation>
    </message>
    <message>
        <source>the figure could not be made into a bitmap</source>
        <translation>无法将图形转换为位图</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>SeekAndSwapDialog</name>
    <message>
        <source>Find and Replace</source>
        <translation>查找和替换</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>no meets columns！</source>
        <translation>没有符合条件的列！</translation>
    </message>
</context>
<context>
    <name>SampleRecordViewer</name>
    <message>
        <source>The cursor range holds samples that are not finite numbers (NaN or infinite): nothing was computed.</source>
        <translation>光标范围内有非有限数值的采样点（NaN 或无穷大）：未进行计算。</translation>
    </message>
    <message>
        <source>The sampling rate must be a positive number, not %1.</source>
        <translation>采样率必须为正数，而不是 %1。</translation>
    </message>
    <message>
        <source>The superlet map cannot be computed: %1</source>
        <translation>无法计算超小波时频图：%1</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Export data in curose</source>
        <translation>导出游标区间数据</translation>
    </message>
    <message>
        <source>Save music file</source>
        <translation>保存音频文件</translation>
    </message>
    <message>
        <source>The cursor range holds no sample: place the cursors apart.</source>
        <translation>光标范围内没有采样点：请把两个光标拉开。</translation>
    </message>
    <message>
        <source>The IV curve takes the channels &quot;%1&quot; and &quot;%2&quot; of every sweep, and sweep &quot;%3&quot; has no channel &quot;%4&quot;.</source>
        <translation>IV 曲线取每个扫描的通道“%1”和“%2”，而扫描“%3”没有通道“%4”。</translation>
    </message>
    <message>
        <source>The pre-processing spreads them over the trace, so events may not be found. Analyse the trace all the same?</source>
        <translation>预处理会把它们扩散到整条迹线上，因此可能找不到事件。仍然分析这条迹线吗？</translation>
    </message>
    <message>
        <source>The cursor range holds no finite sample to count.</source>
        <translation>光标范围内没有可计数的有限样本。</translation>
    </message>
</context>
<context>
    <name>Sheettoolbox</name>
    <message>
        <source>Filter</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>Eval</source>
        <translation>计算</translation>
    </message>
</context>
<context>
    <name>BslfitSet</name>
    <message>
        <source>Baseline correct</source>
        <translation>基线校正</translation>
    </message>
</context>
<context>
    <name>Classifierpramget</name>
    <message>
        <source>Set cluster parm</source>
        <translation>设置聚类参数</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>功率谱</translation>
    </message>
    <message>
        <source>Denoise</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Window length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Polynomial order</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>Derivative</source>
        <translation>导数阶数</translation>
    </message>
    <message>
        <source>Sample spacing</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Edge mode</source>
        <translation>边缘模式</translation>
    </message>
    <message>
        <source>Wavelet</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Extension mode</source>
        <translation>延拓模式</translation>
    </message>
    <message>
        <source>Level (0: maximum)</source>
        <translation>层数（0：最大）</translation>
    </message>
    <message>
        <source>Fraction of samples</source>
        <translation>采样比例</translation>
    </message>
    <message>
        <source>Kernel size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>Block size (s)</source>
        <translation>块大小（秒）</translation>
    </message>
    <message>
        <source>Clip size</source>
        <translation>片段大小</translation>
    </message>
    <message>
        <source>Whitening variance (%)</source>
        <translation>白化方差（%）</translation>
    </message>
    <message>
        <source>Denominator threshold</source>
        <translation>分母阈值</translation>
    </message>
    <message>
        <source>Reference Sheet</source>
        <translation>参考工作表</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Wait operation</source>
        <translation>正在等待操作完成</translation>
    </message>
    <message>
        <source>explode</source>
        <translation>分离</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>autopct</source>
        <translation>百分比格式</translation>
    </message>
    <message>
        <source>%1.1f%%</source>
        <translation>%1.1f%%</translation>
    </message>
    <message>
        <source>pctdistance</source>
        <translation>百分比距离</translation>
    </message>
    <message>
        <source>shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>normalize</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>labeldistance</source>
        <translation>标签距离</translation>
    </message>
    <message>
        <source>startangle</source>
        <translation>起始角度</translation>
    </message>
    <message>
        <source>radius</source>
        <translation>半径</translation>
    </message>
    <message>
        <source>Kmeans</source>
        <translation>K均值</translation>
    </message>
    <message>
        <source>DBSCAN</source>
        <translation>DBSCAN</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.csv</source>
        <translation>.csv</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>.xlsx</source>
        <translation>.xlsx</translation>
    </message>
    <message>
        <source>constant</source>
        <translation>常数</translation>
    </message>
</context>
<context>
    <name>GetPieInitParm</name>
    <message>
        <source>Set Plot InitParm</source>
        <translation>设置绘图初始参数</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>explode</source>
        <translation>分离</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>autopct</source>
        <translation>百分比格式</translation>
    </message>
    <message>
        <source>pctdistance</source>
        <translation>百分比距离</translation>
    </message>
    <message>
        <source>shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>normalize</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>labeldistance</source>
        <translation>标签距离</translation>
    </message>
    <message>
        <source>startangle</source>
        <translation>起始角度</translation>
    </message>
    <message>
        <source>radius</source>
        <translation>半径</translation>
    </message>
</context>
<context>
    <name>GetboxInitParm</name>
    <message>
        <source>Set Plot InitParm</source>
        <translation>设置绘图初始参数</translation>
    </message>
    <message>
        <source>notch</source>
        <translation>凹口</translation>
    </message>
    <message>
        <source>showmeans</source>
        <translation>显示均值</translation>
    </message>
    <message>
        <source>orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>垂直</translation>
    </message>
</context>
<context>
    <name>ListChooser</name>
    <message>
        <source>Set Reference</source>
        <translation>设置参考</translation>
    </message>
</context>
<context>
    <name>ManualAnalysis</name>
    <message>
        <source>Save Model</source>
        <translation>保存模型</translation>
    </message>
</context>
<context>
    <name>Nanopore Analysis</name>
    <message>
        <source>Open Model</source>
        <translation>打开模型</translation>
    </message>
</context>
<context>
    <name>MergeTable</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>on</source>
        <translation>共同键列</translation>
    </message>
    <message>
        <source>left_on</source>
        <translation>左侧键列</translation>
    </message>
    <message>
        <source>right_on</source>
        <translation>右侧键列</translation>
    </message>
    <message>
        <source>rightsheet</source>
        <translation>右工作表</translation>
    </message>
    <message>
        <source>how</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <source>inner</source>
        <translation>内连接</translation>
    </message>
    <message>
        <source>outer</source>
        <translation>外连接</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左连接</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右连接</translation>
    </message>
    <message>
        <source>cross</source>
        <translation>交叉连接</translation>
    </message>
    <message>
        <source>Leftsheet</source>
        <translation>左工作表</translation>
    </message>
    <message>
        <source>Column index</source>
        <translation>列索引</translation>
    </message>
    <message>
        <source>Merge Sheet</source>
        <translation>合并工作表</translation>
    </message>
</context>
<context>
    <name>PivotDialog</name>
    <message>
        <source>Pivot</source>
        <translation>透视</translation>
    </message>
</context>
<context>
    <name>SpecDataPanel</name>
    <message>
        <source>idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <source>Extract Spectrum</source>
        <translation>提取光谱</translation>
    </message>
    <message>
        <source>Opening the spectrum item...</source>
        <translation>正在打开光谱数据项...</translation>
    </message>
    <message>
        <source>The opening of the spectrum item was cancelled.</source>
        <translation>已取消打开光谱数据项。</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>Ui_DialogExportTB</name>
    <message>
        <source>Save Table</source>
        <translation>保存表格</translation>
    </message>
</context>
<context>
    <name>UnPivotDialog</name>
    <message>
        <source>UnPivot</source>
        <translation>逆透视</translation>
    </message>
</context>
<context>
    <name>DialogAbout</name>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is an all in one GUI software for data analysis and visualization, expecially for nanopore technology. &lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is built on Qt, HDF5, Eigen, FFTW, GSL, TBB and other open-source project, and aims to integrate the open-source ecosystem of software for mathematics, science and engineering into one workbench.&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or later. It comes without any warranty.&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Please see &lt;/span&gt;&lt;a href=&quot;https://velmora.example.org/tutorials/&quot;&gt;&lt;span style=&quot; font-size:10pt; text-decoration: underline;&quot;&gt;Velmora Tutorials&lt;/span&gt;&lt;/a&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt; for more help.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 是一款集数据分析与可视化于一体的图形界面软件，尤其面向纳米孔技术。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 基于 Qt、HDF5、Eigen、FFTW、GSL、TBB 等开源项目构建，旨在把面向数学、科学与工程的开源软件生态整合到同一个工作台中。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 是自由软件：您可以依照 GNU 通用公共许可证第 3 版或更高版本的条款使用、研究、分享和修改它。本软件不提供任何担保。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;更多帮助请参阅&lt;/span&gt;&lt;a href=&quot;https://velmora.example.org/tutorials/&quot;&gt;&lt;span style=&quot; font-size:10pt; text-decoration: underline;&quot;&gt;Velmora 教程&lt;/span&gt;&lt;/a&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;。&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>© 2026 The Velmora developers</source>
        <translation>© 2026 Velmora 开发者</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>版本：%1</translation>
    </message>
    <message>
        <source>Velmora</source>
        <translation>Velmora</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>C++:</source>
        <translation>C++:</translation>
    </message>
</context>
<context>
    <name>velmora::about::DialogAbout</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>© 2026 The Velmora developers</source>
        <translation>© 2026 Velmora 开发者</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is an all in one GUI software for data analysis and visualization, expecially for nanopore technology. &lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is built on Qt, HDF5, Eigen, FFTW, GSL, TBB and other open-source project, and aims to integrate the open-source ecosystem of software for mathematics, science and engineering into one workbench.&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora is free software: you may use, study, share and change it under the terms of the GNU General Public License, version 3 or later. It comes without any warranty.&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Please see &lt;/span&gt;&lt;a href=&quot;https://velmora.example.org/tutorials/&quot;&gt;&lt;span style=&quot; font-size:10pt; text-decoration: underline;&quot;&gt;Velmora Tutorials&lt;/span&gt;&lt;/a&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt; for more help.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 是一款集数据分析与可视化于一体的图形界面软件，尤其面向纳米孔技术。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 基于 Qt、HDF5、Eigen、FFTW、GSL、TBB 等开源项目构建，旨在把面向数学、科学与工程的开源软件生态整合到同一个工作台中。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Velmora 是自由软件：您可以依照 GNU 通用公共许可证第 3 版或更高版本的条款使用、研究、分享和修改它。本软件不提供任何担保。&lt;/span&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot;-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; font-size:10pt;&quot;&gt;&lt;br /&gt;&lt;/p&gt;
&lt;p align=&quot;justify&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;更多帮助请参阅&lt;/span&gt;&lt;a href=&quot;https://velmora.example.org/tutorials/&quot;&gt;&lt;span style=&quot; font-size:10pt; text-decoration: underline;&quot;&gt;Velmora 教程&lt;/span&gt;&lt;/a&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;。&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Velmora</source>
        <translation>Velmora</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>C++:</source>
        <translation>C++:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Ipython Console</source>
        <translation>IPython 控制台</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:14pt; font-weight:700;&quot;&gt;No Kernel Opened&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:14pt; font-weight:700;&quot;&gt;未打开内核&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Project Manager</source>
        <translation>项目管理器</translation>
    </message>
    <message>
        <source>Project Explorer</source>
        <translation>项目浏览器</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
</context>
<context>
    <name>velmora::mainform::MainWindow</name>
    <message>
        <source>Ipython Console</source>
        <translation>IPython 控制台</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:14pt; font-weight:700;&quot;&gt;No Kernel Opened&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;meta charset=&quot;utf-8&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
hr { height: 1px; border-width: 0; }
li.unchecked::marker { content: &quot;\2610&quot;; }
li.checked::marker { content: &quot;\2612&quot;; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Microsoft YaHei UI&apos;; font-size:9pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-size:14pt; font-weight:700;&quot;&gt;未打开内核&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Project Manager</source>
        <translation>项目管理器</translation>
    </message>
    <message>
        <source>Project Explorer</source>
        <translation>项目浏览器</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>日志</translation>
    </message>
</context>
<context>
    <name>velmora::waitforevent::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Wait operation</source>
        <translation>正在等待操作完成</translation>
    </message>
</context>
<context>
    <name>Form_imwia</name>
    <message>
        <source>Form</source>
        <translation>导入向导</translation>
    </message>
    <message>
        <source>FilePath</source>
        <translation>文件路径</translation>
    </message>
    <message>
        <source>Raw Text</source>
        <translation>原始文本</translation>
    </message>
    <message>
        <source>Column separator:</source>
        <translation>列分隔符：</translation>
    </message>
    <message>
        <source>Tab</source>
        <translation>制表符</translation>
    </message>
    <message>
        <source>buttonGroup</source>
        <translation>buttonGroup</translation>
    </message>
    <message>
        <source>Whitespace</source>
        <translation>空白</translation>
    </message>
    <message>
        <source>other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>,</source>
        <translation>,</translation>
    </message>
    <message>
        <source>Row separator:</source>
        <translation>行分隔符：</translation>
    </message>
    <message>
        <source>EOL</source>
        <translation>换行符</translation>
    </message>
    <message>
        <source>buttonGroup2</source>
        <translation>buttonGroup2</translation>
    </message>
    <message>
        <source>;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>Additional options</source>
        <translation>其他选项</translation>
    </message>
    <message>
        <source>skipRow:</source>
        <translation>跳过开头行数：</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>skipFooter</source>
        <translation>跳过末尾行数</translation>
    </message>
    <message>
        <source>header:</source>
        <translation>表头行：</translation>
    </message>
    <message>
        <source>Comments:</source>
        <translation>注释符：</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Transpose</source>
        <translation>转置</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上一步</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ImportWizard</name>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Reading the table...</source>
        <translation>正在读取表格……</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>The table was not read: the read was cancelled.</source>
        <translation>未读取表格：读取已取消。</translation>
    </message>
    <message>
        <source>%1 must be a whole number of at least 0, not &apos;%2&apos;</source>
        <translation>%1 必须是不小于 0 的整数，而不是“%2”</translation>
    </message>
</context>
<context>
    <name>velmora::ImportWizard</name>
    <message>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Reading the table...</source>
        <translation>正在读取表格……</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>The table was not read: the read was cancelled.</source>
        <translation>未读取表格：读取已取消。</translation>
    </message>
    <message>
        <source>%1 must be a whole number of at least 0, not &apos;%2&apos;</source>
        <translation>%1 必须是不小于 0 的整数，而不是“%2”</translation>
    </message>
</context>
<context>
    <name>VLMModel</name>
    <message>
        <source>%1 was written by PyTables or pandas (its lists and records are Python pickles), which this program does not read: only stores written by this program are read</source>
        <translation>%1 由 PyTables 或 pandas 写入（其中的列表和字典是 Python pickle），本程序无法读取：只能读取本程序写入的存储文件</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Sweeps</source>
        <translation>扫描数</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>事件数</translation>
    </message>
    <message>
        <source>figType</source>
        <translation>图形类型</translation>
    </message>
    <message>
        <source>customized</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>save project failed!</source>
        <translation>项目保存失败！</translation>
    </message>
    <message>
        <source>save project finished!</source>
        <translation>项目保存完成！</translation>
    </message>
    <message>
        <source>the project was not saved: %1 is left as it was</source>
        <translation>项目未保存：%1 保持原样</translation>
    </message>
    <message>
        <source>the project was not saved: nothing was written to %1</source>
        <translation>项目未保存：未向 %1 写入任何内容</translation>
    </message>
</context>
<context>
    <name>DataImport</name>
    <message>
        <source>the array holds unsigned 64-bit integers of 2^63 and more, which no integer column of a sheet holds (its integers are int64): the values were read as float64 numbers, and %1 of them are the nearest float64 numbers, not the stored values</source>
        <translation>该数组含有 2^63 及以上的无符号 64 位整数，而表格的整数列（int64）无法容纳：数值已按 float64 读入，其中 %1 个是最接近的 float64 数值，而非存储的原值</translation>
    </message>
    <message>
        <source>The file is not text, so the text import cannot read it. A raw sample recording (.dat) or another measurement file is read with &quot;ImportFile&quot;: select &quot;Data&quot; in the Project Explorer and open the context menu of the item list below it.</source>
        <translation>该文件不是文本，文本导入无法读取。原始采样记录（.dat）或其他测量文件请用“导入文件”读取：在项目浏览器中选中“数据”，再在其下方的条目列表中打开右键菜单。</translation>
    </message>
    <message>
        <source>The file is not text, so the text import cannot read it. Its name ends in &quot;%1&quot;, and only files whose names end in &quot;%2&quot; (in small letters) are read by their own reader: rename the file to read it.</source>
        <translation>该文件不是文本，文本导入无法读取。其文件名以“%1”结尾，而只有以小写的“%2”结尾的文件才由其专用读取器读取：请重命名该文件后再读取。</translation>
    </message>
    <message>
        <source>%1 was written by pandas (its sheets are in pandas&apos; HDF5 layout), which this program does not read: only workbook files written by this program are read</source>
        <translation>%1 由 pandas 写入（其工作表为 pandas 的 HDF5 布局），本程序无法读取：只能读取本程序写入的工作簿文件</translation>
    </message>
</context>
<context>
    <name>DataLoad</name>
    <message>
        <source>Not loaded: %1</source>
        <translation>未载入：%1</translation>
    </message>
    <message>
        <source>%1 samples per channel were read.</source>
        <translation>每个通道读取了 %1 个采样点。</translation>
    </message>
    <message>
        <source>%1 to %2 samples per channel were read.</source>
        <translation>每个通道读取了 %1 至 %2 个采样点。</translation>
    </message>
    <message>
        <source>A segment of the file holds fewer values than its channels announce.</source>
        <translation>文件中有一段所含的数值少于其通道声明的数目。</translation>
    </message>
    <message>
        <source>The file ended early: it holds %1 of the %2 bytes its last segment announces.</source>
        <translation>文件提前结束：其最后一段声明了 %2 字节，文件中只有 %1 字节。</translation>
    </message>
    <message>
        <source>The file ended early: it stops after %1 bytes, inside its last segment.</source>
        <translation>文件提前结束：在 %1 字节后中断，位于其最后一段之内。</translation>
    </message>
    <message>
        <source>[Errno 2] No such file or directory: '%1'</source>
        <translation>[Errno 2] 没有那个文件或目录：'%1'</translation>
    </message>
    <message>
        <source>[Errno 21] Is a directory: '%1'</source>
        <translation>[Errno 21] 是一个目录：'%1'</translation>
    </message>
    <message>
        <source>[Errno 13] Permission denied: '%1'</source>
        <translation>[Errno 13] 权限不够：'%1'</translation>
    </message>
    <message>
        <source>cannot open '%1'</source>
        <translation>无法打开 '%1'</translation>
    </message>
    <message>
        <source>list index out of range</source>
        <translation>列表索引超出范围</translation>
    </message>
    <message>
        <source>unpack requires a buffer of %1 bytes</source>
        <translation>解包需要 %1 字节的缓冲区</translation>
    </message>
    <message>
        <source>%1 changed while it was read</source>
        <translation>%1 在读取期间被其他程序更改</translation>
    </message>
    <message>
        <source>%1 changed while it was opened</source>
        <translation>%1 在打开期间被其他程序更改</translation>
    </message>
    <message>
        <source>size of available data is not a multiple of the data-type size</source>
        <translation>可用数据的大小不是数据类型大小的整数倍</translation>
    </message>
    <message>
        <source>Size of available data is not a multiple of the data-type size.</source>
        <translation>可用数据的大小不是数据类型大小的整数倍。</translation>
    </message>
    <message>
        <source>cannot reshape array of size %1 into shape (%2,2)</source>
        <translation>无法将大小为 %1 的数组重塑为形状 (%2,2)</translation>
    </message>
    <message>
        <source>invalid literal for int() with base 10: '%1'</source>
        <translation>int() 的十进制字面量无效：'%1'</translation>
    </message>
    <message>
        <source>invalid literal for int() with base 10: %1</source>
        <translation>int() 的十进制字面量无效：%1</translation>
    </message>
    <message>
        <source>could not convert string to float: %1</source>
        <translation>无法将字符串转换为浮点数：%1</translation>
    </message>
    <message>
        <source>ABF header field at byte %1 lies beyond the end of the file</source>
        <translation>位于第 %1 字节的 ABF 文件头字段超出了文件末尾</translation>
    </message>
    <message>
        <source>ABF scaling fields out of range (range %1, resolution %2, gain %3)</source>
        <translation>ABF 缩放字段超出范围（量程 %1，分辨率 %2，增益 %3）</translation>
    </message>
    <message>
        <source>ABF data format %1 unknown</source>
        <translation>未知的 ABF 数据格式 %1</translation>
    </message>
    <message>
        <source>ABF channel count %1 outside 1..16</source>
        <translation>ABF 通道数 %1 不在 1..16 之内</translation>
    </message>
    <message>
        <source>ABF sample interval %1 is no interval</source>
        <translation>ABF 采样间隔 %1 不是有效的间隔</translation>
    </message>
    <message>
        <source>ABF sampling sequence names channel %1</source>
        <translation>ABF 采样序列指向了通道 %1</translation>
    </message>
    <message>
        <source>ABF data section pointer out of range</source>
        <translation>ABF 数据段指针超出范围</translation>
    </message>
    <message>
        <source>ABF sample size %1 does not fit the data format</source>
        <translation>ABF 采样大小 %1 与数据格式不符</translation>
    </message>
    <message>
        <source>not an ABF file (no ABF signature)</source>
        <translation>不是 ABF 文件（没有 ABF 签名）</translation>
    </message>
    <message>
        <source>ABF data of %1 samples lies beyond the end of the file</source>
        <translation>%1 个采样点的 ABF 数据超出了文件末尾</translation>
    </message>
    <message>
        <source>ABF sample count %1 is no multiple of the %2 channels</source>
        <translation>ABF 采样点数 %1 不是 %2 个通道的整数倍</translation>
    </message>
    <message>
        <source>ABF episode length %1 does not fit %2 channels</source>
        <translation>ABF 片段长度 %1 与 %2 个通道不符</translation>
    </message>
    <message>
        <source>ABF data of %1 samples are not the %2 episodes of %3 samples the header announces</source>
        <translation>ABF 数据的 %1 个采样点不是文件头所述的 %2 个片段（每段 %3 个采样点）</translation>
    </message>
    <message>
        <source>event-driven variable-length ABF recordings are not supported</source>
        <translation>不支持事件驱动的可变长度 ABF 记录</translation>
    </message>
    <message>
        <source>ABF operation mode %1 unknown</source>
        <translation>未知的 ABF 操作模式 %1</translation>
    </message>
    <message>
        <source>not an ABF file (too short)</source>
        <translation>不是 ABF 文件（文件过短）</translation>
    </message>
    <message>
        <source>unpack_from requires a buffer of at least %1 bytes for unpacking %2 bytes at offset %3</source>
        <translation>在偏移量 %3 处解包 %2 字节需要至少 %1 字节的缓冲区</translation>
    </message>
    <message>
        <source>unpack_from requires a buffer of at least %1 bytes</source>
        <translation>解包需要至少 %1 字节的缓冲区</translation>
    </message>
    <message>
        <source>footer width %1 larger than the file</source>
        <translation>文件尾宽度 %1 大于文件</translation>
    </message>
    <message>
        <source>cannot convert float %1 to integer</source>
        <translation>无法将浮点数 %1 转换为整数</translation>
    </message>
    <message>
        <source>frame of %1 x %2 values larger than the file</source>
        <translation>%1 x %2 个值的帧大于文件</translation>
    </message>
    <message>
        <source>cannot mmap an empty file</source>
        <translation>无法映射空文件</translation>
    </message>
    <message>
        <source>float division by zero</source>
        <translation>浮点数除以零</translation>
    </message>
    <message>
        <source>negative frame count %1</source>
        <translation>帧数 %1 为负数</translation>
    </message>
    <message>
        <source>the %1 frames of the file hold no values (%2 x %3)</source>
        <translation>文件的 %1 个帧不含任何值（%2 x %3）</translation>
    </message>
    <message>
        <source>the file holds fewer than the %1 frames its header announces</source>
        <translation>文件所含的帧少于其文件头声明的 %1 个</translation>
    </message>
    <message>
        <source>the SPE 3 file has no XML footer after its frames (it may have been cut short)</source>
        <translation>该 SPE 3 文件的帧之后没有 XML 尾部（文件可能被截断）</translation>
    </message>
    <message>
        <source>the SPE 3 file gives no wavelengths of its columns (its footer has no wavelength calibration)</source>
        <translation>该 SPE 3 文件未给出各列的波长（其尾部没有波长校准）</translation>
    </message>
</context>
<context>
    <name>cutsignal</name>
    <message>
        <source>Rising events are not cut: only falling events are cut out of a trace.</source>
        <translation>上升事件不会被切出：只有下降事件会从信号中切出。</translation>
    </message>
    <message>
        <source>No falling event was found to cut.</source>
        <translation>没有找到可切出的下降事件。</translation>
    </message>
</context>
<context>
    <name>SignalExtraction</name>
    <message>
        <source>Argument &apos;%1&apos; has incorrect type (expected %2, got %3)</source>
        <translation>参数“%1”的类型不正确（应为 %2，实为 %3）</translation>
    </message>
    <message>
        <source>Argument &apos;%1&apos; must be a real number, not %2</source>
        <translation>参数“%1”必须是实数，而不是 %2</translation>
    </message>
    <message>
        <source>the pre-processing record &apos;%1&apos; must be a mapping, not %2</source>
        <translation>预处理记录“%1”必须是映射，而不是 %2</translation>
    </message>
    <message>
        <source>model %1 takes downward events only</source>
        <translation>模型 %1 只分析向下的事件</translation>
    </message>
    <message>
        <source>the sampling rate must be positive, not %1</source>
        <translation>采样率必须为正数，而不是 %1</translation>
    </message>
    <message>
        <source>multistepKmeans needs at least one level per event, not %1</source>
        <translation>multistepKmeans 要求每个事件至少有一个电平，而不是 %1</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is %3; the model %4 needs it at 0 or above.</source>
        <translation>“%1”（%2）的值为 %3；模型 %4 要求它不小于 0。</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is %3; the model %4 needs it above 0.</source>
        <translation>“%1”（%2）的值为 %3；模型 %4 要求它大于 0。</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is %3; the model %4 needs a whole number above 0.</source>
        <translation>“%1”（%2）的值为 %3；模型 %4 要求它是大于 0 的整数。</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is %3; the model %4 needs an odd whole number above 0.</source>
        <translation>“%1”（%2）的值为 %3；模型 %4 要求它是大于 0 的奇数。</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is not a number.</source>
        <translation>“%1”（%2）的值不是数字。</translation>
    </message>
    <message>
        <source>The value of &quot;%1&quot; (%2) is infinite.</source>
        <translation>“%1”（%2）的值为无穷大。</translation>
    </message>
    <message>
        <source>The values of &quot;%1&quot; (%2) and &quot;%3&quot; (%4) are both 0; the model %5 takes a %2 of 0 as the %4 and needs one of them above 0.</source>
        <translation>“%1”（%2）和“%3”（%4）的值都为 0；模型 %5 把为 0 的 %2 当作 %4，要求二者之一大于 0。</translation>
    </message>
    <message>
        <source>The trace to analyse holds no samples: its range is empty.</source>
        <translation>要分析的信号没有采样点：其范围为空。</translation>
    </message>
    <message>
        <source>The trace to analyse holds %1 samples, fewer than the Savitzky-Golay window_length of %2: choose a longer range or a shorter window.</source>
        <translation>要分析的信号只有 %1 个采样点，少于 Savitzky-Golay 的窗口长度 %2：请选择更长的范围或更短的窗口。</translation>
    </message>
    <message>
        <source>The low-pass cutoff of %1 Hz is not below half the sampling rate of %2 Hz: choose a lower cutoff or switch the low-pass filter off.</source>
        <translation>低通截止频率 %1 Hz 不低于采样率 %2 Hz 的一半：请选择更低的截止频率或关闭低通滤波。</translation>
    </message>
    <message>
        <source>the pre-processing record &apos;prepareParm&apos; must be a mapping, not %1</source>
        <translation>预处理记录“prepareParm”必须是映射，而不是 %1</translation>
    </message>
    <message>
        <source>the current unit must be a text, not %1</source>
        <translation>电流单位必须是文本，而不是 %1</translation>
    </message>
    <message>
        <source>the current unit is empty</source>
        <translation>电流单位为空</translation>
    </message>
    <message numerus="yes">
        <source>The trace holds %n sample(s) that are not finite (NaN or infinite), at sample %1.</source>
        <translation>
            <numerusform>信号中有 %n 个非有限采样点（NaN 或无穷大），位于采样点 %1。</numerusform>
        </translation>
    </message>
    <message>
        <source>The threshold %1 %2 lies below every sample of the trace (%3).</source>
        <translation>阈值 %1 %2 低于信号的所有采样点（%3）。</translation>
    </message>
    <message>
        <source>The threshold %1 %2 lies above every sample of the trace (%3).</source>
        <translation>阈值 %1 %2 高于信号的所有采样点（%3）。</translation>
    </message>
    <message>
        <source>No events were found: the wavelet denoising spreads the samples that are not finite over the whole trace.</source>
        <translation>未找到事件：小波去噪把非有限采样点扩散到了整个信号。</translation>
    </message>
    <message>
        <source>No events were found: the low-pass filter spreads the samples that are not finite over the rest of the trace.</source>
        <translation>未找到事件：低通滤波把非有限采样点扩散到了信号的其余部分。</translation>
    </message>
    <message>
        <source>No events were found.</source>
        <translation>未找到事件。</translation>
    </message>
    <message>
        <source>model extremejump looks for downward events only: upward events are not looked for.</source>
        <translation>模型 extremejump 只查找向下的事件：不查找向上的事件。</translation>
    </message>
    <message>
        <source>One event spans the whole trace (%1 of its %2 ms).</source>
        <translation>一个事件覆盖了整个信号（信号共 %2 ms，事件占 %1 ms）。</translation>
    </message>
    <message numerus="yes">
        <source>%n candidate(s) left out: the trace starts inside them, so they have no baseline before them.</source>
        <translation>
            <numerusform>略去了 %n 个候选事件：信号开始于这些事件之中，事件之前没有基线。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n candidate(s) left out: they start before the previous event ends.</source>
        <translation>
            <numerusform>略去了 %n 个候选事件：它们在前一个事件结束之前就开始了。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) left out: no extreme between the drop and the return gives their level.</source>
        <translation>
            <numerusform>略去了 %n 个事件：下降与回升之间没有可取其电流水平的极值点。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) left out: the clustering of their samples gave no levels (see the log).</source>
        <translation>
            <numerusform>略去了 %n 个事件：其采样点的聚类未得出电流水平（见日志）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) left out: their fit failed (see the log).</source>
        <translation>
            <numerusform>略去了 %n 个事件：其拟合失败（见日志）。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) still under way at the end of the trace, measured up to its last extreme.</source>
        <translation>
            <numerusform>%n 个事件在信号结束时仍未结束，只测量到信号的最后一个极值点。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) still under way at the end of the trace: their &quot;Time&quot; reaches up to end_num samples past its end.</source>
        <translation>
            <numerusform>%n 个事件在信号结束时仍未结束：其“Time”延伸到信号末尾之后最多 end_num 个采样点。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) dropped: they hold values that are not finite.</source>
        <translation>
            <numerusform>丢弃了 %n 行：其中含有非有限值。</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n fit(s) did not converge; their rows hold 1 in &quot;marker&quot;.</source>
        <translation>
            <numerusform>%n 个拟合未收敛；其所在行的“marker”为 1。</numerusform>
        </translation>
    </message>
    <message>
        <source>unknown analysis model &apos;%1&apos; (known models: %2)</source>
        <translation>未知的分析模型“%1”（已知模型：%2）</translation>
    </message>
    <message numerus="yes">
        <source>IDMS: the trace shows %n level(s) with jumps of at least %1; it needs two</source>
        <translation>
            <numerusform>IDMS：信号中跳变至少为 %1 的电平只有 %n 个；至少需要两个</numerusform>
        </translation>
    </message>
    <message>
        <source>faradayStep: base_num and end_num must be positive, not %1 and %2</source>
        <translation>faradayStep：base_num 和 end_num 必须为正数，而不是 %1 和 %2</translation>
    </message>
</context>
<context>
    <name>DataStoreTable</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>Dialog_generate_table</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Rows:</source>
        <translation>行数：</translation>
    </message>
    <message>
        <source>Cols:</source>
        <translation>列数：</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Figuredata</source>
        <translation>图形数据</translation>
    </message>
    <message>
        <source>distributions</source>
        <translation>分布</translation>
    </message>
    <message>
        <source>others (Pydata)</source>
        <translation>其他（Pydata）</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>选项卡 1</translation>
    </message>
    <message>
        <source>linspace</source>
        <translation>线性等分</translation>
    </message>
    <message>
        <source>logspace</source>
        <translation>对数等分</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>随机</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>起始</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>步长</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>选项卡 2</translation>
    </message>
    <message>
        <source>Tab 3</source>
        <translation>选项卡 3</translation>
    </message>
    <message>
        <source>Tab 4</source>
        <translation>选项卡 4</translation>
    </message>
</context>
<context>
    <name>Imageview</name>
    <message>
        <source>Grey</source>
        <translation>灰度</translation>
    </message>
    <message>
        <source>Thermal</source>
        <translation>热度</translation>
    </message>
    <message>
        <source>Hot</source>
        <translation>炽热</translation>
    </message>
    <message>
        <source>Jet</source>
        <translation>Jet 彩虹</translation>
    </message>
    <message>
        <source>Polar</source>
        <translation>极性</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>The region lies outside the image.</source>
        <translation>该区域位于图像之外。</translation>
    </message>
    <message>
        <source>The background region lies outside the image.</source>
        <translation>背景区域位于图像之外。</translation>
    </message>
</context>
<context>
    <name>SpecDataPanel</name>
    <message>
        <source>Spectrum Viewer</source>
        <translation>光谱查看器</translation>
    </message>
</context>
<context>
    <name>SpecDataViewer</name>
    <message>
        <source>No frame is shown yet.</source>
        <translation>尚未显示任何帧。</translation>
    </message>
    <message>
        <source>A region of a frame holds an array of %1 dimensions, not an image of rows and columns.</source>
        <translation>某一帧的区域保存的是 %1 维数组，而不是由行和列组成的图像。</translation>
    </message>
    <message>
        <source>Extract Spectrum</source>
        <translation>提取光谱</translation>
    </message>
    <message>
        <source>Extracting the spectra...</source>
        <translation>正在提取光谱...</translation>
    </message>
</context>
<context>
    <name>TableFoundationForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>VlmTablePanel</name>
    <message>
        <source>Edit Cell</source>
        <translation>编辑单元格</translation>
    </message>
    <message>
        <source>%1 could not be applied to sheet %2</source>
        <translation>无法将 %1 应用到工作表 %2</translation>
    </message>
    <message>
        <source>new sheet</source>
        <translation>新建工作表</translation>
    </message>
    <message>
        <source>add data</source>
        <translation>添加数据</translation>
    </message>
    <message>
        <source>add sheet</source>
        <translation>添加工作表</translation>
    </message>
    <message>
        <source>the sheet to add is gone</source>
        <translation>要添加的工作表已不存在</translation>
    </message>
    <message>
        <source>sheet rename</source>
        <translation>重命名工作表</translation>
    </message>
    <message>
        <source>The sheet %1 of an analysis keeps its name.</source>
        <translation>分析结果工作表 %1 保留其名称。</translation>
    </message>
    <message>
        <source>delete sheet</source>
        <translation>删除工作表</translation>
    </message>
    <message>
        <source>New Sheet Name is Exist!</source>
        <translation>新工作表名称已存在！</translation>
    </message>
    <message>
        <source>(None, empty, preffix with number) string is not supporting!</source>
        <translation>不支持该名称（None、空字符串或以数字开头）！</translation>
    </message>
    <message>
        <source>A sheet name begins with a letter or &quot;_&quot; and holds only letters, digits and &quot;_&quot;: %1</source>
        <translation>工作表名称须以字母或“_”开头，且只能包含字母、数字和“_”：%1</translation>
    </message>
    <message>
        <source>&apos;,&apos; or &apos;+&apos; is Internally reserved symbols of Unit and name!</source>
        <translation>“,”和“+”是名称与单位的内部保留符号！</translation>
    </message>
    <message>
        <source>This name is already existed</source>
        <translation>该名称已存在</translation>
    </message>
    <message>
        <source>This name is already existed or name is empty string</source>
        <translation>该名称已存在或为空字符串</translation>
    </message>
    <message>
        <source>A generated sheet holds at most %1 cells; %2 rows x %3 columns is too large.</source>
        <translation>生成的工作表最多包含 %1 个单元格；%2 行 × %3 列过大。</translation>
    </message>
    <message>
        <source>Rows: %1, Columns:%2</source>
        <translation>行：%1，列：%2</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>update type</source>
        <translation>更新类型</translation>
    </message>
    <message>
        <source>Insert Column</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>Delete Columns</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>Delete Rows</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Drop NaN Rows</source>
        <translation>删除含 NaN 的行</translation>
    </message>
    <message>
        <source>The sheet %1 could not be copied: %2</source>
        <translation>无法复制工作表 %1：%2</translation>
    </message>
    <message>
        <source>Customed log</source>
        <translation>自定义日志</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Markdown file (*.md)</source>
        <translation>Markdown 文件 (*.md)</translation>
    </message>
    <message>
        <source>The log could not be written to %1: %2</source>
        <translation>无法将日志写入 %1：%2</translation>
    </message>
</context>
<context>
    <name>velmora::fetchdata::DialogFetchData</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Cross Section</source>
        <translation>截面</translation>
    </message>
    <message>
        <source>Full image</source>
        <translation>整幅图像</translation>
    </message>
    <message>
        <source>Custom ROI</source>
        <translation>自定义感兴趣区域</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>Current Frame</source>
        <translation>当前帧</translation>
    </message>
    <message>
        <source>All Frame</source>
        <translation>所有帧</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>X 单位</translation>
    </message>
    <message>
        <source>wavelength / nm</source>
        <translation>波长 / nm</translation>
    </message>
    <message>
        <source>Raman shift / cm^{-1}</source>
        <translation>拉曼位移 / cm^{-1}</translation>
    </message>
    <message>
        <source>Wavenumber / cm^{-1}</source>
        <translation>波数 / cm^{-1}</translation>
    </message>
    <message>
        <source>laser wavelength </source>
        <translation>激光波长 </translation>
    </message>
    <message>
        <source>remove background</source>
        <translation>扣除背景</translation>
    </message>
    <message>
        <source>method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>sum</source>
        <translation>求和</translation>
    </message>
</context>
<context>
    <name>velmora::imageviewerpanel::Form</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>velmora::specdataviewerform::SpecDataViewer</name>
    <message>
        <source>Spectrum Viewer</source>
        <translation>光谱查看器</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>Regions</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>工具栏</translation>
    </message>
</context>
<context>
    <name>DialogFetchData</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Cross Section</source>
        <translation>截面</translation>
    </message>
    <message>
        <source>Full image</source>
        <translation>整幅图像</translation>
    </message>
    <message>
        <source>Custom ROI</source>
        <translation>自定义感兴趣区域</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>Current Frame</source>
        <translation>当前帧</translation>
    </message>
    <message>
        <source>All Frame</source>
        <translation>所有帧</translation>
    </message>
    <message>
        <source>X unit</source>
        <translation>X 单位</translation>
    </message>
    <message>
        <source>wavelength / nm</source>
        <translation>波长 / nm</translation>
    </message>
    <message>
        <source>Raman shift / cm^{-1}</source>
        <translation>拉曼位移 / cm^{-1}</translation>
    </message>
    <message>
        <source>Wavenumber / cm^{-1}</source>
        <translation>波数 / cm^{-1}</translation>
    </message>
    <message>
        <source>laser wavelength </source>
        <translation>激光波长 </translation>
    </message>
    <message>
        <source>remove background</source>
        <translation>扣除背景</translation>
    </message>
    <message>
        <source>method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>sum</source>
        <translation>求和</translation>
    </message>
</context>
<context>
    <name>Form</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>qlinewidth</source>
        <translation>四分位线宽</translation>
    </message>
    <message>
        <source>qlinecolor</source>
        <translation>四分位线颜色</translation>
    </message>
    <message>
        <source>clinewidth</source>
        <translation>中心线宽</translation>
    </message>
    <message>
        <source>clinecolor</source>
        <translation>中心线颜色</translation>
    </message>
    <message>
        <source>centercolor</source>
        <translation>中心点颜色</translation>
    </message>
    <message>
        <source>centersize</source>
        <translation>中心点大小</translation>
    </message>
    <message>
        <source>label</source>
        <translation>标签</translation>
    </message>
</context>
<context>
    <name>SpecDataViewer</name>
    <message>
        <source>Spectrum Viewer</source>
        <translation>光谱查看器</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>帧</translation>
    </message>
    <message>
        <source>Regions</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>工具栏</translation>
    </message>
</context>
<context>
    <name>FigureParamForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>SizeModel</source>
        <translation>尺寸模式</translation>
    </message>
    <message>
        <source>Customed</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>SCI one Column</source>
        <translation>SCI 单栏</translation>
    </message>
    <message>
        <source>SCI 1/2 Column</source>
        <translation>SCI 1/2 栏</translation>
    </message>
    <message>
        <source>SCI 1/4 Column</source>
        <translation>SCI 1/4 栏</translation>
    </message>
    <message>
        <source>Width(cm)</source>
        <translation>宽度(cm)</translation>
    </message>
    <message>
        <source>Height(cm)</source>
        <translation>高度(cm)</translation>
    </message>
    <message>
        <source>Auto tight layout</source>
        <translation>自动紧凑布局</translation>
    </message>
    <message>
        <source>subplots</source>
        <translation>子图</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>hspace</source>
        <translation>行间距</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>wspace</source>
        <translation>列间距</translation>
    </message>
    <message>
        <source>height_ratios</source>
        <translation>高度比例</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>location</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>H Align</source>
        <translation>水平对齐</translation>
    </message>
    <message>
        <source>V Align</source>
        <translation>垂直对齐</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>suptitle</source>
        <translation>总标题</translation>
    </message>
    <message>
        <source>supxlabel</source>
        <translation>总 X 标签</translation>
    </message>
    <message>
        <source>supylabel</source>
        <translation>总 Y 标签</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>Align XLabel</source>
        <translation>对齐 X 标签</translation>
    </message>
    <message>
        <source>Align YLabel</source>
        <translation>对齐 Y 标签</translation>
    </message>
    <message>
        <source>Facecolor</source>
        <translation>背景色</translation>
    </message>
</context>
<context>
    <name>Fig2DCore</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Delete the axes %1 and all it holds?</source>
        <translation>删除坐标轴 %1 及其包含的全部内容？</translation>
    </message>
    <message>
        <source>A 3-D axes takes no twin axes.</source>
        <translation>三维坐标轴不能添加双轴。</translation>
    </message>
    <message>
        <source>Only one ax exists, you could delete this figure directly!</source>
        <translation>只有一个坐标轴，您可以直接删除此图！</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>The element %1 has no settings editor yet.</source>
        <translation>元素 %1 尚无设置编辑器。</translation>
    </message>
    <message>
        <source>The axes %1 has no settings editor yet.</source>
        <translation>坐标轴 %1 尚无设置编辑器。</translation>
    </message>
    <message>
        <source>Text Editer</source>
        <translation>文本编辑器</translation>
    </message>
    <message>
        <source>Figure text</source>
        <translation>图形文本</translation>
    </message>
    <message>
        <source>Annotation</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Position (figure fraction)</source>
        <translation>位置（图形比例）</translation>
    </message>
    <message>
        <source>Arrow to a point</source>
        <translation>箭头指向一点</translation>
    </message>
    <message>
        <source>Arrow point (axes fraction)</source>
        <translation>箭头点（坐标轴比例）</translation>
    </message>
    <message>
        <source>Infinity Line</source>
        <translation>无限直线</translation>
    </message>
    <message>
        <source>Vertical line</source>
        <translation>竖直线</translation>
    </message>
    <message>
        <source>Horizontal line</source>
        <translation>水平线</translation>
    </message>
    <message>
        <source>Line with a slope</source>
        <translation>斜线</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>From (axes fraction)</source>
        <translation>起点（坐标轴比例）</translation>
    </message>
    <message>
        <source>To (axes fraction)</source>
        <translation>终点（坐标轴比例）</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>斜率</translation>
    </message>
    <message>
        <source>Infinity Span</source>
        <translation>无限区间</translation>
    </message>
    <message>
        <source>Vertical span</source>
        <translation>竖直区间</translation>
    </message>
    <message>
        <source>Horizontal span</source>
        <translation>水平区间</translation>
    </message>
    <message>
        <source>From</source>
        <translation>起</translation>
    </message>
    <message>
        <source>To</source>
        <translation>止</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
</context>
<context>
    <name>SpecDataViewer</name>
    <message>
        <source>Draw a region on the image first.</source>
        <translation>请先在图像上绘制一个区域。</translation>
    </message>
    <message>
        <source>Frame %1 holds no region %2.</source>
        <translation>帧 %1 中没有区域 %2。</translation>
    </message>
    <message>
        <source>The laser wavelength is 0 nm: a Raman shift needs the wavelength of the laser.</source>
        <translation>激光波长为 0 nm：计算拉曼位移需要激光波长。</translation>
    </message>
</context>
<context>
    <name>SpecDataPanel</name>
    <message>
        <source>There is no spectrum item to show.</source>
        <translation>没有可显示的光谱项目。</translation>
    </message>
    <message>
        <source>The spectrum item holds no frame to show.</source>
        <translation>该光谱项目没有可显示的帧。</translation>
    </message>
    <message>
        <source>The first frame of the spectrum item holds no region of interest.</source>
        <translation>该光谱项目的第一帧没有感兴趣区域。</translation>
    </message>
    <message>
        <source>Frame %1 holds no region %2 to show.</source>
        <translation>帧 %1 中没有可显示的区域 %2。</translation>
    </message>
    <message>
        <source>Frame %1 cannot be shown: %2</source>
        <translation>无法显示帧 %1：%2</translation>
    </message>
</context>
<context>
    <name>Imageview</name>
    <message>
        <source>Wavelength/nm</source>
        <translation>波长/nm</translation>
    </message>
    <message>
        <source>Rect ROI</source>
        <translation>矩形区域</translation>
    </message>
    <message>
        <source>Line ROI</source>
        <translation>线形区域</translation>
    </message>
    <message>
        <source>rfROI</source>
        <translation>参考区域</translation>
    </message>
    <message>
        <source>rfOffset</source>
        <translation>参考偏移</translation>
    </message>
</context>
<context>
    <name>SampleRecordPanel</name>
    <message numerus="yes">
        <source>%n sample(s) are NaN or infinite and left out</source>
        <translation>
            <numerusform>%n 个采样点为 NaN 或无穷大，已略去</numerusform>
        </translation>
    </message>
    <message>
        <source>Channel %1 of sweep %2 has no valid sampling rate.</source>
        <translation>扫描 %2 的通道 %1 没有有效的采样率。</translation>
    </message>
    <message>
        <source>Playback stopped: the end of the data is reached.</source>
        <translation>播放已停止：已到达数据末尾。</translation>
    </message>
</context>
<context>
    <name>Velmora</name>
    <message>
        <source>Select the folder that is to hold the figures first.</source>
        <translation>请先选择用来存放这些图形的文件夹。</translation>
    </message>
    <message>
        <source>Select the folder that is to hold these files first:</source>
        <translation>请先选择用来存放这些文件的文件夹：</translation>
    </message>
    <message>
        <source>Select the folder that is to hold the tables first.</source>
        <translation>请先选择用来存放这些表格的文件夹。</translation>
    </message>
    <message>
        <source>Select the folder to export first.</source>
        <translation>请先选择要导出的文件夹。</translation>
    </message>
    <message>
        <source>The whole text is in the details of this box.</source>
        <translation>完整内容见此对话框的详细信息。</translation>
    </message>
    <message>
        <source>The folder %1 is gone: the result %2 was stored in the Table group of the folder %3.</source>
        <translation>文件夹 %1 已不存在：结果 %2 已存入文件夹 %3 的“表格”组。</translation>
    </message>
    <message>
        <source>The folder %1 the result came from was deleted while the work went on; the folder %1 now open is another one. The result %2 was stored in the Table group of the folder %3.</source>
        <translation>结果所来自的文件夹 %1 在分析进行时已被删除；当前的文件夹 %1 是另一个文件夹。结果 %2 已存入文件夹 %3 的“表格”组。</translation>
    </message>
    <message>
        <source>The folder %1 the result came from is gone: the project was replaced or emptied since (New Project, Open Project, DeleteAllFolder). The result %2 was stored in the Table group of the folder %3 of the project now open.</source>
        <translation>结果所来自的文件夹 %1 已不存在：此后项目已被替换或清空（新建项目、打开项目、删除所有文件夹）。结果 %2 已存入当前打开项目中文件夹 %3 的“表格”组。</translation>
    </message>
    <message>
        <source>The result %1 came from no folder: it was stored in the Table group of the folder %2.</source>
        <translation>结果 %1 未指明文件夹：已存入文件夹 %2 的“表格”组。</translation>
    </message>
    <message>
        <source>The figure {} was opened without these parts:</source>
        <translation>图形 {} 打开时缺少以下部分：</translation>
    </message>
    <message>
        <source>In the figure {} these elements are drawn with their first settings, as their stored settings could not be drawn; the stored settings are kept:</source>
        <translation>图形 {} 中以下元素的已存设置无法绘制，已按初始设置绘制；已存设置仍保留：</translation>
    </message>
</context>
<context>
    <name>ArtistEditor</name>
    <message>
        <source>The colour bar&apos;s ticks need a count of at least 1: &quot;%1&quot; cannot place ticks with 0. Set a count of 1 or more; nothing was applied.</source>
        <translation>色条的刻度数至少为 1：“%1”无法以 0 放置刻度。请设为 1 或更大；未应用任何设置。</translation>
    </message>
    <message>
        <source>The colour bar&apos;s ticks cannot be placed by &quot;SymmetricalLogLocator&quot;: it needs a linear range around 0 (linthresh), which the colour bar&apos;s settings do not hold. Choose another locator; nothing was applied.</source>
        <translation>色条的刻度无法由“SymmetricalLogLocator”放置：它需要 0 附近的线性范围（linthresh），而色条的设置中没有此项。请选择其他定位器；未应用任何设置。</translation>
    </message>
</context>
<context>
    <name>ArtistFoundationForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>FigCanvas</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>SampleRecordViewer</name>
    <message>
        <source>Sample Data</source>
        <translation>采样数据</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>工具栏</translation>
    </message>
</context>
<context>
    <name>DerivedSheetCommand</name>
    <message>
        <source>The sheet %1 is not in the workbook.</source>
        <translation>工作簿中没有工作表 %1。</translation>
    </message>
    <message>
        <source>No sheet was made.</source>
        <translation>没有生成工作表。</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Z-Score</source>
        <translation>Z 分数</translation>
    </message>
    <message>
        <source>Min-Max</source>
        <translation>最小-最大</translation>
    </message>
    <message>
        <source>Sigmoid</source>
        <translation>Sigmoid</translation>
    </message>
    <message>
        <source>To all</source>
        <translation>应用到全部</translation>
    </message>
    <message>
        <source> To Col</source>
        <translation> 应用到列</translation>
    </message>
</context>
<context>
    <name>Dialog_markovchain</name>
    <message>
        <source>Markov Chain</source>
        <translation>马尔可夫链</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>列</translation>
    </message>
    <message>
        <source>Cut points</source>
        <translation>分割点</translation>
    </message>
    <message>
        <source>e.g. 0,1.5,3</source>
        <translation>例如 0,1.5,3</translation>
    </message>
</context>
<context>
    <name>Dialog_renamefields</name>
    <message>
        <source>Rename Fields</source>
        <translation>重命名字段</translation>
    </message>
    <message>
        <source>prefix</source>
        <translation>前缀</translation>
    </message>
    <message>
        <source>newCol</source>
        <translation>新列</translation>
    </message>
    <message>
        <source>suffix</source>
        <translation>后缀</translation>
    </message>
    <message>
        <source>use number</source>
        <translation>使用数字</translation>
    </message>
    <message>
        <source>use letter</source>
        <translation>使用字母</translation>
    </message>
</context>
<context>
    <name>Dialogframpivot</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>列</translation>
    </message>
    <message>
        <source>Pivot Index</source>
        <translation>透视索引</translation>
    </message>
    <message>
        <source>Pivot Columns</source>
        <translation>透视列</translation>
    </message>
    <message>
        <source>Pivot Values</source>
        <translation>透视值</translation>
    </message>
    <message>
        <source>aggfunc</source>
        <translation>聚合函数</translation>
    </message>
</context>
<context>
    <name>Dialogframunpivot</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>列</translation>
    </message>
    <message>
        <source>id_vars</source>
        <translation>标识列</translation>
    </message>
    <message>
        <source>value_vars</source>
        <translation>值列</translation>
    </message>
</context>
<context>
    <name>QueryDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>expression:</source>
        <translation>表达式：</translation>
    </message>
    <message>
        <source>local var</source>
        <translation>局部变量</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>运算符</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
</context>
<context>
    <name>SeekAndSwap</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Search Range</source>
        <translation>查找范围</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>列</translation>
    </message>
    <message>
        <source>*DataType</source>
        <translation>*数据类型</translation>
    </message>
    <message>
        <source>All Sheet</source>
        <translation>整个工作表</translation>
    </message>
    <message>
        <source>custom columns</source>
        <translation>自定义列</translation>
    </message>
    <message>
        <source>str</source>
        <translation>str</translation>
    </message>
    <message>
        <source>int</source>
        <translation>int</translation>
    </message>
    <message>
        <source>float</source>
        <translation>float</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Numeric</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>condition</source>
        <translation>条件</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>!=</source>
        <translation>!=</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>&gt;=</source>
        <translation>&gt;=</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&lt;=</source>
        <translation>&lt;=</translation>
    </message>
    <message>
        <source>and</source>
        <translation>与</translation>
    </message>
    <message>
        <source>or</source>
        <translation>或</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>String</source>
        <translation>字符串</translation>
    </message>
    <message>
        <source>expression</source>
        <translation>表达式</translation>
    </message>
    <message>
        <source>regex</source>
        <translation>正则表达式</translation>
    </message>
    <message>
        <source>startwith</source>
        <translation>开头为</translation>
    </message>
    <message>
        <source>not startwith</source>
        <translation>开头不为</translation>
    </message>
    <message>
        <source>endwith</source>
        <translation>结尾为</translation>
    </message>
    <message>
        <source>not endwith</source>
        <translation>结尾不为</translation>
    </message>
    <message>
        <source>contain</source>
        <translation>包含</translation>
    </message>
    <message>
        <source>not contain</source>
        <translation>不包含</translation>
    </message>
    <message>
        <source>Case</source>
        <translation>区分大小写</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>matched</source>
        <translation>匹配部分</translation>
    </message>
    <message>
        <source>whole cell</source>
        <translation>整个单元格</translation>
    </message>
</context>
<context>
    <name>SimpleEval</name>
    <message>
        <source>Statics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>公式</translation>
    </message>
    <message>
        <source>peakTopeakValue</source>
        <translation>峰峰值</translation>
    </message>
    <message>
        <source>qthpercentile</source>
        <translation>百分位数</translation>
    </message>
    <message>
        <source>median</source>
        <translation>中位数</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>standarddeviation</source>
        <translation>标准差</translation>
    </message>
    <message>
        <source>variance</source>
        <translation>方差</translation>
    </message>
    <message>
        <source>axis</source>
        <translation>轴</translation>
    </message>
</context>
<context>
    <name>VlmTablePanel</name>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation>查找和替换</translation>
    </message>
    <message>
        <source>Auto Fill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>Rename Fields</source>
        <translation>重命名字段</translation>
    </message>
    <message>
        <source>Markov Chain</source>
        <translation>马尔可夫链</translation>
    </message>
    <message>
        <source>OLS</source>
        <translation>最小二乘</translation>
    </message>
    <message>
        <source>The column %1 holds %2 values, not numbers.</source>
        <translation>列 %1 包含 %2 类型的值，不是数字。</translation>
    </message>
    <message>
        <source>numpy boolean subtract, the `-` operator, is not supported, use the bitwise_xor, the `^` operator, or the logical_xor function instead.</source>
        <translation>不支持 numpy 布尔值减法（`-` 运算符），请改用 bitwise_xor、`^` 运算符或 logical_xor 函数。</translation>
    </message>
    <message>
        <source>could not convert string to float: &apos;%1&apos;</source>
        <translation>无法将字符串转换为浮点数：“%1”</translation>
    </message>
    <message>
        <source>Percentiles must be in the range [0, 100]</source>
        <translation>百分位数必须在 [0, 100] 范围内</translation>
    </message>
    <message>
        <source>Describe</source>
        <translation>描述统计</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>ValueCounts</source>
        <translation>值计数</translation>
    </message>
    <message>
        <source>Unpivot</source>
        <translation>逆透视</translation>
    </message>
    <message>
        <source>spit value</source>
        <translation>分割值</translation>
    </message>
    <message>
        <source>ref value</source>
        <translation>参考值</translation>
    </message>
    <message>
        <source>Insert columns</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>The covariance of these columns cannot be computed.</source>
        <translation>无法计算这些列的协方差。</translation>
    </message>
    <message>
        <source>Covariance</source>
        <translation>协方差</translation>
    </message>
    <message>
        <source>Correlation method</source>
        <translation>相关方法</translation>
    </message>
    <message>
        <source>Method:</source>
        <translation>方法：</translation>
    </message>
    <message>
        <source>The correlation of these columns cannot be computed.</source>
        <translation>无法计算这些列的相关系数。</translation>
    </message>
    <message>
        <source>Correlation</source>
        <translation>相关系数</translation>
    </message>
    <message>
        <source>Split Column by</source>
        <translation>拆分列的分隔符</translation>
    </message>
    <message>
        <source>move column</source>
        <translation>移动列</translation>
    </message>
</context>
<context>
    <name>velmora</name>
    <message>
        <source>No sheet is shown.</source>
        <translation>没有显示任何工作表。</translation>
    </message>
    <message>
        <source>Data Query</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>The query %1 cannot be run: %2</source>
        <translation>无法执行查询 %1：%2</translation>
    </message>
    <message>
        <source>The query %1 gave no sheet.</source>
        <translation>查询 %1 没有生成工作表。</translation>
    </message>
    <message>
        <source>value counts</source>
        <translation>值计数</translation>
    </message>
    <message>
        <source>The values of this column cannot be counted.</source>
        <translation>无法对该列的值计数。</translation>
    </message>
    <message>
        <source>time sum</source>
        <translation>时间求和</translation>
    </message>
    <message>
        <source>The time sums of this sheet cannot be made.</source>
        <translation>无法对该工作表进行时间求和。</translation>
    </message>
    <message>
        <source>pivot table</source>
        <translation>数据透视表</translation>
    </message>
    <message>
        <source>The pivot table cannot be made from these fields.</source>
        <translation>无法用这些字段生成数据透视表。</translation>
    </message>
    <message>
        <source>unpivot table</source>
        <translation>逆透视表</translation>
    </message>
    <message>
        <source>The sheet cannot be unpivoted with these fields.</source>
        <translation>无法用这些字段对工作表进行逆透视。</translation>
    </message>
    <message>
        <source>concat table</source>
        <translation>拼接表格</translation>
    </message>
    <message>
        <source>merge table</source>
        <translation>合并表格</translation>
    </message>
</context>
<context>
    <name>OLSdailog</name>
    <message>
        <source>OLS FIT</source>
        <translation>最小二乘拟合</translation>
    </message>
    <message>
        <source>X column</source>
        <translation>X 列</translation>
    </message>
    <message>
        <source>Y column</source>
        <translation>Y 列</translation>
    </message>
</context>
<context>
    <name>MarkvchainInput</name>
    <message>
        <source>Markov Chain</source>
        <translation>马尔可夫链</translation>
    </message>
</context>
<context>
    <name>SeekAndSwapDialog</name>
    <message>
        <source>%1: &quot;%2&quot; is not a whole number</source>
        <translation>%1：“%2”不是整数</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a number (use a point before the decimals)</source>
        <translation>%1：“%2”不是数字（小数请使用小数点）</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>值</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
</context>
<context>
    <name>ConcatTable</name>
    <message>
        <source>Concat Table</source>
        <translation>拼接表格</translation>
    </message>
    <message>
        <source>Use Header</source>
        <translation>使用表头</translation>
    </message>
    <message>
        <source>Use Name</source>
        <translation>使用名称</translation>
    </message>
    <message>
        <source>along Row</source>
        <translation>按行</translation>
    </message>
    <message>
        <source>along Column</source>
        <translation>按列</translation>
    </message>
    <message>
        <source>ignor_index</source>
        <translation>忽略索引</translation>
    </message>
    <message>
        <source>input a list separate with &quot;,&quot;</source>
        <translation>输入以“,”分隔的列表</translation>
    </message>
</context>
<context>
    <name>MergeTable</name>
    <message>
        <source>Merge Table</source>
        <translation>合并表格</translation>
    </message>
    <message>
        <source>Use Header</source>
        <translation>使用表头</translation>
    </message>
    <message>
        <source>Use Name</source>
        <translation>使用名称</translation>
    </message>
    <message>
        <source>left_index</source>
        <translation>左索引</translation>
    </message>
    <message>
        <source>right_index</source>
        <translation>右索引</translation>
    </message>
    <message>
        <source>sort</source>
        <translation>排序</translation>
    </message>
    <message>
        <source>indicator</source>
        <translation>指示列</translation>
    </message>
</context>
<context>
    <name>BaselineAdjust</name>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>方法族</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples per segment (0: whole)</source>
        <translation>每段采样数（0：整段）</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>No further parameters.</source>
        <translation>没有其他参数。</translation>
    </message>
    <message>
        <source>Baseline Fit</source>
        <translation>基线拟合</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>subtract baseline</source>
        <translation>扣除基线</translation>
    </message>
    <message>
        <source>keep baseline</source>
        <translation>保留基线</translation>
    </message>
    <message>
        <source>The samples per segment must be a whole number of at least 0.</source>
        <translation>每段采样数必须是不小于 0 的整数。</translation>
    </message>
    <message>
        <source>The largest half window must not be below the smallest.</source>
        <translation>最大半窗口不能小于最小半窗口。</translation>
    </message>
    <message>
        <source>The spline degree must be below the number of knots.</source>
        <translation>样条阶数必须小于节点数。</translation>
    </message>
</context>
<context>
    <name>DataFilter</name>
    <message>
        <source>Filter type</source>
        <translation>滤波器类型</translation>
    </message>
    <message>
        <source>Padding</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>频带</translation>
    </message>
    <message>
        <source>Low edge</source>
        <translation>低截止频率</translation>
    </message>
    <message>
        <source>High edge</source>
        <translation>高截止频率</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>阶数</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>Low-pass</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>High-pass</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>Band-pass</source>
        <translation>带通</translation>
    </message>
    <message>
        <source>Band-stop</source>
        <translation>带阻</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Choose a band type.</source>
        <translation>请选择频带类型。</translation>
    </message>
    <message>
        <source>The low edge must be above 0 Hz.</source>
        <translation>低截止频率必须大于 0 Hz。</translation>
    </message>
    <message>
        <source>The high edge must be above 0 Hz.</source>
        <translation>高截止频率必须大于 0 Hz。</translation>
    </message>
    <message>
        <source>The low edge must be below the high edge.</source>
        <translation>低截止频率必须低于高截止频率。</translation>
    </message>
    <message>
        <source>The band edges must lie below half the sampling rate (%1 Hz).</source>
        <translation>频带边界必须低于采样率的一半（%1 Hz）。</translation>
    </message>
</context>
<context>
    <name>Denoise</name>
    <message>
        <source>Window length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Polynomial order</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>Derivative</source>
        <translation>导数阶数</translation>
    </message>
    <message>
        <source>Sample spacing</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Edge mode</source>
        <translation>边缘模式</translation>
    </message>
    <message>
        <source>Wavelet</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Extension mode</source>
        <translation>延拓模式</translation>
    </message>
    <message>
        <source>Level (0: maximum)</source>
        <translation>层数（0：最大）</translation>
    </message>
    <message>
        <source>Fraction of samples</source>
        <translation>采样比例</translation>
    </message>
    <message>
        <source>Kernel size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>Block size (s)</source>
        <translation>块大小（秒）</translation>
    </message>
    <message>
        <source>Clip size</source>
        <translation>片段大小</translation>
    </message>
    <message>
        <source>Whitening variance (%)</source>
        <translation>白化方差（%）</translation>
    </message>
    <message>
        <source>Denominator threshold</source>
        <translation>分母阈值</translation>
    </message>
    <message>
        <source>Denoise</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Unknown denoising method &quot;%1&quot;.</source>
        <translation>未知的降噪方法“%1”。</translation>
    </message>
    <message>
        <source>The window length must be odd.</source>
        <translation>窗口长度必须为奇数。</translation>
    </message>
    <message>
        <source>The polynomial order must be less than the window length.</source>
        <translation>多项式阶数必须小于窗口长度。</translation>
    </message>
    <message>
        <source>The derivative must not exceed the polynomial order.</source>
        <translation>导数阶数不能超过多项式阶数。</translation>
    </message>
    <message>
        <source>The kernel size must be odd.</source>
        <translation>核大小必须为奇数。</translation>
    </message>
    <message>
        <source>The clip size must be at least 2 samples.</source>
        <translation>片段大小至少为 2 个采样点。</translation>
    </message>
</context>
<context>
    <name>SignalTools</name>
    <message>
        <source>Subtracting the trend...</source>
        <translation>正在减去趋势...</translation>
    </message>
    <message>
        <source>Dropping the ranges...</source>
        <translation>正在删除所选范围...</translation>
    </message>
    <message>
        <source>The cursor range holds no samples: nothing was computed or written.</source>
        <translation>光标范围内没有样本：未计算也未写入任何内容。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is open. Close it? Its settings and its preview are withdrawn.</source>
        <translation>“%1”已打开。要关闭它吗？其设置和预览将被撤回。</translation>
    </message>
    <message>
        <source>The tool could not run: %1</source>
        <translation>该工具无法运行：%1</translation>
    </message>
    <message>
        <source>The channel changed while the tool ran; nothing was written.</source>
        <translation>工具运行期间通道已改变；未写入任何内容。</translation>
    </message>
    <message>
        <source>%1 samples of the result are NaN or infinite (%2 of those it replaces): nothing was drawn or written.</source>
        <translation>结果中有 %1 个样本为 NaN 或无穷大（被替换的样本中有 %2 个）：未绘制也未写入任何内容。</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>处理中…</translation>
    </message>
    <message>
        <source>Wait Drop data</source>
        <translation>选择要删除的数据</translation>
    </message>
    <message>
        <source>Ranges cannot be dropped: channel &quot;%1&quot; holds whole numbers.</source>
        <translation>无法删除区间：通道“%1”为整数数据。</translation>
    </message>
    <message>
        <source>A trend needs at least two samples.</source>
        <translation>趋势线至少需要两个采样点。</translation>
    </message>
    <message>
        <source>Wait draw the trend line</source>
        <translation>绘制趋势线</translation>
    </message>
    <message>
        <source>The result holds %1 samples for the %2 it would replace; nothing was written.</source>
        <translation>结果有 %1 个采样点，而要替换的有 %2 个；未写入任何内容。</translation>
    </message>
</context>
<context>
    <name>ToolDialog</name>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>处理中…</translation>
    </message>
</context>
<context>
    <name>WaitDropdata</name>
    <message>
        <source>Add Data Range</source>
        <translation>添加数据区间</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ParamInput</name>
    <message>
        <source>&apos;window_length&apos; must be a positive odd integer!</source>
        <translation>“window_length”必须是正奇数！</translation>
    </message>
    <message>
        <source>&apos;polyorder&apos; must be less than &apos;window_length&apos;!</source>
        <translation>“polyorder”必须小于“window_length”！</translation>
    </message>
    <message>
        <source>The Savitzky-Golay polyorder (%1) must be less than the window_length (%2).</source>
        <translation>Savitzky-Golay 多项式阶数（%1）必须小于窗口长度（%2）。</translation>
    </message>
</context>
<context>
    <name>SampleRecordViewer</name>
    <message>
        <source>Signal extraction cancelled.</source>
        <translation>信号提取已取消。</translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) written to %1.</source>
        <translation>
            <numerusform>已将 %n 个事件写入 %1。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Ui_ParmDialog</name>
    <message>
        <source>Dialog</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>预处理</translation>
    </message>
    <message>
        <source>Wavelets</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Savgol_filter</source>
        <translation>Savitzky-Golay 滤波</translation>
    </message>
    <message>
        <source>LowPass Filter</source>
        <translation>低通滤波</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>重采样</translation>
    </message>
    <message>
        <source>polyorder</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>window_length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>In Cursor</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Data Range</source>
        <translation>数据范围</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source>Threhold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>fluctuation2</source>
        <translation>波动2</translation>
    </message>
    <message>
        <source>fluctuation</source>
        <translation>波动</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Downward</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>Upward</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>ignore time less/ms:</source>
        <translation>忽略短于（ms）：</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>StopDiff</source>
        <translation>停止差值</translation>
    </message>
    <message>
        <source>BaseLineNum</source>
        <translation>基线点数</translation>
    </message>
    <message>
        <source>ClusterNum</source>
        <translation>聚类数</translation>
    </message>
    <message>
        <source>Kernel Size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>StopNum</source>
        <translation>停止数</translation>
    </message>
    <message>
        <source>sigma</source>
        <translation>sigma</translation>
    </message>
</context>
<context>
    <name>ParmDialog</name>
    <message>
        <source>Dialog</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>预处理</translation>
    </message>
    <message>
        <source>Wavelets</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Savgol_filter</source>
        <translation>Savitzky-Golay 滤波</translation>
    </message>
    <message>
        <source>LowPass Filter</source>
        <translation>低通滤波</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>重采样</translation>
    </message>
    <message>
        <source>polyorder</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>window_length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>In Cursor</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Data Range</source>
        <translation>数据范围</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source>Threhold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>fluctuation2</source>
        <translation>波动2</translation>
    </message>
    <message>
        <source>fluctuation</source>
        <translation>波动</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Downward</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>Upward</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>ignore time less/ms:</source>
        <translation>忽略短于（ms）：</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>StopDiff</source>
        <translation>停止差值</translation>
    </message>
    <message>
        <source>BaseLineNum</source>
        <translation>基线点数</translation>
    </message>
    <message>
        <source>ClusterNum</source>
        <translation>聚类数</translation>
    </message>
    <message>
        <source>Kernel Size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>StopNum</source>
        <translation>停止数</translation>
    </message>
    <message>
        <source>sigma</source>
        <translation>sigma</translation>
    </message>
</context>
<context>
    <name>velmora::BaselineAdjust</name>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>方法族</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples per segment (0: whole)</source>
        <translation>每段采样数（0：整段）</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>No further parameters.</source>
        <translation>没有其他参数。</translation>
    </message>
    <message>
        <source>Baseline Fit</source>
        <translation>基线拟合</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>subtract baseline</source>
        <translation>扣除基线</translation>
    </message>
    <message>
        <source>keep baseline</source>
        <translation>保留基线</translation>
    </message>
    <message>
        <source>The samples per segment must be a whole number of at least 0.</source>
        <translation>每段采样数必须是不小于 0 的整数。</translation>
    </message>
    <message>
        <source>The largest half window must not be below the smallest.</source>
        <translation>最大半窗口不能小于最小半窗口。</translation>
    </message>
    <message>
        <source>The spline degree must be below the number of knots.</source>
        <translation>样条阶数必须小于节点数。</translation>
    </message>
</context>
<context>
    <name>velmora::DataFilter</name>
    <message>
        <source>Filter type</source>
        <translation>滤波器类型</translation>
    </message>
    <message>
        <source>Padding</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>频带</translation>
    </message>
    <message>
        <source>Low edge</source>
        <translation>低截止频率</translation>
    </message>
    <message>
        <source>High edge</source>
        <translation>高截止频率</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>阶数</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>Low-pass</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>High-pass</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>Band-pass</source>
        <translation>带通</translation>
    </message>
    <message>
        <source>Band-stop</source>
        <translation>带阻</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Choose a band type.</source>
        <translation>请选择频带类型。</translation>
    </message>
    <message>
        <source>The low edge must be above 0 Hz.</source>
        <translation>低截止频率必须大于 0 Hz。</translation>
    </message>
    <message>
        <source>The high edge must be above 0 Hz.</source>
        <translation>高截止频率必须大于 0 Hz。</translation>
    </message>
    <message>
        <source>The low edge must be below the high edge.</source>
        <translation>低截止频率必须低于高截止频率。</translation>
    </message>
    <message>
        <source>The band edges must lie below half the sampling rate (%1 Hz).</source>
        <translation>频带边界必须低于采样率的一半（%1 Hz）。</translation>
    </message>
</context>
<context>
    <name>velmora::Denoise</name>
    <message>
        <source>Window length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Polynomial order</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>Derivative</source>
        <translation>导数阶数</translation>
    </message>
    <message>
        <source>Sample spacing</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Edge mode</source>
        <translation>边缘模式</translation>
    </message>
    <message>
        <source>Wavelet</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Extension mode</source>
        <translation>延拓模式</translation>
    </message>
    <message>
        <source>Level (0: maximum)</source>
        <translation>层数（0：最大）</translation>
    </message>
    <message>
        <source>Fraction of samples</source>
        <translation>采样比例</translation>
    </message>
    <message>
        <source>Kernel size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>Block size (s)</source>
        <translation>块大小（秒）</translation>
    </message>
    <message>
        <source>Clip size</source>
        <translation>片段大小</translation>
    </message>
    <message>
        <source>Whitening variance (%)</source>
        <translation>白化方差（%）</translation>
    </message>
    <message>
        <source>Denominator threshold</source>
        <translation>分母阈值</translation>
    </message>
    <message>
        <source>Denoise</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Unknown denoising method &quot;%1&quot;.</source>
        <translation>未知的降噪方法“%1”。</translation>
    </message>
    <message>
        <source>The window length must be odd.</source>
        <translation>窗口长度必须为奇数。</translation>
    </message>
    <message>
        <source>The polynomial order must be less than the window length.</source>
        <translation>多项式阶数必须小于窗口长度。</translation>
    </message>
    <message>
        <source>The derivative must not exceed the polynomial order.</source>
        <translation>导数阶数不能超过多项式阶数。</translation>
    </message>
    <message>
        <source>The kernel size must be odd.</source>
        <translation>核大小必须为奇数。</translation>
    </message>
    <message>
        <source>The clip size must be at least 2 samples.</source>
        <translation>片段大小至少为 2 个采样点。</translation>
    </message>
</context>
<context>
    <name>velmora::ParamInput</name>
    <message>
        <source>&apos;window_length&apos; must be a positive odd integer!</source>
        <translation>“window_length”必须是正奇数！</translation>
    </message>
    <message>
        <source>&apos;polyorder&apos; must be less than &apos;window_length&apos;!</source>
        <translation>“polyorder”必须小于“window_length”！</translation>
    </message>
    <message>
        <source>The Savitzky-Golay polyorder (%1) must be less than the window_length (%2).</source>
        <translation>Savitzky-Golay 多项式阶数（%1）必须小于窗口长度（%2）。</translation>
    </message>
</context>
<context>
    <name>velmora::SignalTools</name>
    <message>
        <source>The cursor range holds no samples: nothing was computed or written.</source>
        <translation>光标范围内没有样本：未计算也未写入任何内容。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is open. Close it? Its settings and its preview are withdrawn.</source>
        <translation>“%1”已打开。要关闭它吗？其设置和预览将被撤回。</translation>
    </message>
    <message>
        <source>The tool could not run: %1</source>
        <translation>该工具无法运行：%1</translation>
    </message>
    <message>
        <source>The channel changed while the tool ran; nothing was written.</source>
        <translation>工具运行期间通道已改变；未写入任何内容。</translation>
    </message>
    <message>
        <source>%1 samples of the result are NaN or infinite (%2 of those it replaces): nothing was drawn or written.</source>
        <translation>结果中有 %1 个样本为 NaN 或无穷大（被替换的样本中有 %2 个）：未绘制也未写入任何内容。</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>处理中…</translation>
    </message>
    <message>
        <source>Wait Drop data</source>
        <translation>选择要删除的数据</translation>
    </message>
    <message>
        <source>Ranges cannot be dropped: channel &quot;%1&quot; holds whole numbers.</source>
        <translation>无法删除区间：通道“%1”为整数数据。</translation>
    </message>
    <message>
        <source>A trend needs at least two samples.</source>
        <translation>趋势线至少需要两个采样点。</translation>
    </message>
    <message>
        <source>Wait draw the trend line</source>
        <translation>绘制趋势线</translation>
    </message>
    <message>
        <source>The result holds %1 samples for the %2 it would replace; nothing was written.</source>
        <translation>结果有 %1 个采样点，而要替换的有 %2 个；未写入任何内容。</translation>
    </message>
</context>
<context>
    <name>velmora::SimpleEval</name>
    <message>
        <source>Statics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>公式</translation>
    </message>
</context>
<context>
    <name>velmora::ToolDialog</name>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>处理中…</translation>
    </message>
</context>
<context>
    <name>velmora::WaitDropdata</name>
    <message>
        <source>Add Data Range</source>
        <translation>添加数据区间</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>velmora::VlmTablePanel</name>
    <message>
        <source>NewSheet</source>
        <translation>新建工作表</translation>
    </message>
    <message>
        <source>DelSheet</source>
        <translation>删除工作表</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>NewCol</source>
        <translation>新建列</translation>
    </message>
    <message>
        <source>DelCols</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>DelRows</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>DropNanRows</source>
        <translation>删除空值行</translation>
    </message>
    <message>
        <source>Eval</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>DataLookup</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>AutoFill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>CopyData</source>
        <translation>复制数据</translation>
    </message>
    <message>
        <source>Patse</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Statics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Normalization</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>Cov</source>
        <translation>协方差</translation>
    </message>
    <message>
        <source>Corr</source>
        <translation>相关系数</translation>
    </message>
    <message>
        <source>Markovchain</source>
        <translation>马尔可夫链</translation>
    </message>
    <message>
        <source>Counts</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>Split</source>
        <translation>拆分列</translation>
    </message>
    <message>
        <source>Pivot</source>
        <translation>透视</translation>
    </message>
    <message>
        <source>UnPivot</source>
        <translation>逆透视</translation>
    </message>
    <message>
        <source>Des</source>
        <translation>描述统计</translation>
    </message>
    <message>
        <source>OLSFit</source>
        <translation>最小二乘拟合</translation>
    </message>
    <message>
        <source>Addlog</source>
        <translation>添加日志</translation>
    </message>
    <message>
        <source>clearlog</source>
        <translation>清空日志</translation>
    </message>
    <message>
        <source>showlog</source>
        <translation>显示日志</translation>
    </message>
    <message>
        <source>exportlog</source>
        <translation>导出日志</translation>
    </message>
    <message>
        <source>copy sheet</source>
        <translation>复制工作表</translation>
    </message>
    <message>
        <source>transcope</source>
        <translation>转置</translation>
    </message>
    <message>
        <source>renamefields</source>
        <translation>重命名列</translation>
    </message>
    <message>
        <source>Concat</source>
        <translation>拼接</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>合并</translation>
    </message>
    <message>
        <source>DataSheet</source>
        <translation>数据表</translation>
    </message>
    <message>
        <source>TimeSum</source>
        <translation>时间汇总</translation>
    </message>
    <message>
        <source>Set Label As</source>
        <translation>设置标签为</translation>
    </message>
    <message>
        <source>Set Type As</source>
        <translation>设置类型为</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>Sheet</source>
        <translation>工作表</translation>
    </message>
    <message>
        <source>Data Eval</source>
        <translation>数据计算</translation>
    </message>
    <message>
        <source>Data Query</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>Export VLMLog</source>
        <translation>导出 VLM 日志</translation>
    </message>
    <message>
        <source>Edit Cell</source>
        <translation>编辑单元格</translation>
    </message>
    <message>
        <source>%1 could not be applied to sheet %2</source>
        <translation>无法将 %1 应用到工作表 %2</translation>
    </message>
    <message>
        <source>new sheet</source>
        <translation>新建工作表</translation>
    </message>
    <message>
        <source>add data</source>
        <translation>添加数据</translation>
    </message>
    <message>
        <source>add sheet</source>
        <translation>添加工作表</translation>
    </message>
    <message>
        <source>the sheet to add is gone</source>
        <translation>要添加的工作表已不存在</translation>
    </message>
    <message>
        <source>sheet rename</source>
        <translation>重命名工作表</translation>
    </message>
    <message>
        <source>The sheet %1 of an analysis keeps its name.</source>
        <translation>分析结果工作表 %1 保留其名称。</translation>
    </message>
    <message>
        <source>delete sheet</source>
        <translation>删除工作表</translation>
    </message>
    <message>
        <source>New Sheet Name is Exist!</source>
        <translation>新工作表名称已存在！</translation>
    </message>
    <message>
        <source>(None, empty, preffix with number) string is not supporting!</source>
        <translation>不支持该名称（None、空字符串或以数字开头）！</translation>
    </message>
    <message>
        <source>A sheet name begins with a letter or &quot;_&quot; and holds only letters, digits and &quot;_&quot;: %1</source>
        <translation>工作表名称须以字母或“_”开头，且只能包含字母、数字和“_”：%1</translation>
    </message>
    <message>
        <source>&apos;,&apos; or &apos;+&apos; is Internally reserved symbols of Unit and name!</source>
        <translation>“,”和“+”是名称与单位的内部保留符号！</translation>
    </message>
    <message>
        <source>This name is already existed</source>
        <translation>该名称已存在</translation>
    </message>
    <message>
        <source>This name is already existed or name is empty string</source>
        <translation>该名称已存在或为空字符串</translation>
    </message>
    <message>
        <source>A generated sheet holds at most %1 cells; %2 rows x %3 columns is too large.</source>
        <translation>生成的工作表最多包含 %1 个单元格；%2 行 × %3 列过大。</translation>
    </message>
    <message>
        <source>Rows: %1, Columns:%2</source>
        <translation>行：%1，列：%2</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表格</translation>
    </message>
    <message>
        <source>update type</source>
        <translation>更新类型</translation>
    </message>
    <message>
        <source>Insert Column</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>Delete Columns</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>Delete Rows</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>Drop NaN Rows</source>
        <translation>删除含 NaN 的行</translation>
    </message>
    <message>
        <source>The sheet %1 could not be copied: %2</source>
        <translation>无法复制工作表 %1：%2</translation>
    </message>
    <message>
        <source>Customed log</source>
        <translation>自定义日志</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Markdown file (*.md)</source>
        <translation>Markdown 文件 (*.md)</translation>
    </message>
    <message>
        <source>The log could not be written to %1: %2</source>
        <translation>无法将日志写入 %1：%2</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation>查找和替换</translation>
    </message>
    <message>
        <source>Auto Fill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>Rename Fields</source>
        <translation>重命名字段</translation>
    </message>
    <message>
        <source>Markov Chain</source>
        <translation>马尔可夫链</translation>
    </message>
    <message>
        <source>OLS</source>
        <translation>最小二乘</translation>
    </message>
    <message>
        <source>The column %1 holds %2 values, not numbers.</source>
        <translation>列 %1 包含 %2 类型的值，不是数字。</translation>
    </message>
    <message>
        <source>could not convert string to float: &apos;%1&apos;</source>
        <translation>无法将字符串转换为浮点数：“%1”</translation>
    </message>
    <message>
        <source>Percentiles must be in the range [0, 100]</source>
        <translation>百分位数必须在 [0, 100] 范围内</translation>
    </message>
    <message>
        <source>Describe</source>
        <translation>描述统计</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>查询</translation>
    </message>
    <message>
        <source>ValueCounts</source>
        <translation>值计数</translation>
    </message>
    <message>
        <source>Unpivot</source>
        <translation>逆透视</translation>
    </message>
    <message>
        <source>spit value</source>
        <translation>分割值</translation>
    </message>
    <message>
        <source>ref value</source>
        <translation>参考值</translation>
    </message>
    <message>
        <source>Insert columns</source>
        <translation>插入列</translation>
    </message>
    <message>
        <source>The covariance of these columns cannot be computed.</source>
        <translation>无法计算这些列的协方差。</translation>
    </message>
    <message>
        <source>Covariance</source>
        <translation>协方差</translation>
    </message>
    <message>
        <source>Correlation method</source>
        <translation>相关方法</translation>
    </message>
    <message>
        <source>Method:</source>
        <translation>方法：</translation>
    </message>
    <message>
        <source>The correlation of these columns cannot be computed.</source>
        <translation>无法计算这些列的相关系数。</translation>
    </message>
    <message>
        <source>Correlation</source>
        <translation>相关系数</translation>
    </message>
    <message>
        <source>Split Column by</source>
        <translation>拆分列的分隔符</translation>
    </message>
    <message>
        <source>move column</source>
        <translation>移动列</translation>
    </message>
</context>
<context>
    <name>DateEvalDialog</name>
    <message>
        <source>Data Eval</source>
        <translation>数据计算</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DialogIV</name>
    <message>
        <source>IV Curve</source>
        <translation>IV 曲线</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>DateEvalDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>运算符</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>In cursor</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>expression</source>
        <translation>表达式</translation>
    </message>
    <message>
        <source>Full trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>dataSpan</source>
        <translation>数据范围</translation>
    </message>
    <message>
        <source>local var</source>
        <translation>局部变量</translation>
    </message>
</context>
<context>
    <name>velmora::music::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
</context>
<context>
    <name>DialogIV</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Voltage Channel</source>
        <translation>电压通道</translation>
    </message>
    <message>
        <source>Curent Channel</source>
        <translation>电流通道</translation>
    </message>
    <message>
        <source>between Curose</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
</context>
<context>
    <name>Dialog_dataspan</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data Range:</source>
        <translation>数据范围：</translation>
    </message>
    <message>
        <source>between curose</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>VlmTablePanel</name>
    <message>
        <source>add cluster sheet</source>
        <translation>添加聚类工作表</translation>
    </message>
    <message>
        <source>add fit sheet</source>
        <translation>添加拟合工作表</translation>
    </message>
    <message>
        <source>There is no sample table named %1.</source>
        <translation>没有名为 %1 的示例表。</translation>
    </message>
</context>
<context>
    <name>SpecDataViewer</name>
    <message>
        <source>The background region covers %1 columns but the region covers %2: they must be equally long to subtract the background.</source>
        <translation>背景区域有 %1 列，而区域有 %2 列：两者长度必须相同才能扣除背景。</translation>
    </message>
    <message>
        <source>A wavelength of 0 nm has no Raman shift or wavenumber: check the wavelengths of the file.</source>
        <translation>0 nm 的波长没有拉曼位移或波数：请检查文件中的波长。</translation>
    </message>
</context>
<context>
    <name>SampleRecordViewer</name>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>A signal extraction is still going on: closing stops it, and its results are lost.</source>
        <translation>信号提取仍在运行：关闭会停止它，其结果将丢失。</translation>
    </message>
    <message>
        <source>A computation of this window is still going on: closing stops it, and its result is lost.</source>
        <translation>此窗口的计算仍在运行：关闭会停止它，其结果将丢失。</translation>
    </message>
    <message>
        <source>A signal cutting is still going on: closing stops it, and its results are lost.</source>
        <translation>信号切割仍在运行：关闭会停止它，其结果将丢失。</translation>
    </message>
    <message>
        <source>A signal cutting is still going on: closing stops it before its next file; the files written stay.</source>
        <translation>信号切割仍在运行：关闭会在写下一个文件之前停止它；已写入的文件保留。</translation>
    </message>
    <message>
        <source>Yes stops the run and closes the window; No keeps it open.</source>
        <translation>“是”停止运行并关闭窗口；“否”保持窗口打开。</translation>
    </message>
    <message>
        <source>The cursor range holds no sample: nothing was computed.</source>
        <translation>光标范围内没有采样点：未进行计算。</translation>
    </message>
    <message>
        <source>The expression gives %1 values for %2 samples: nothing was written.</source>
        <translation>表达式给出 %1 个值，而采样点有 %2 个：未写入任何数据。</translation>
    </message>
    <message>
        <source>The cursor range holds no sample: the sweeps were not joined.</source>
        <translation>光标范围内没有采样点：未拼接扫描。</translation>
    </message>
    <message>
        <source>The MATLAB file could not be written: %1</source>
        <translation>无法写入 MATLAB 文件：%1</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>The sound would have %1 samples at 44100 Hz, more than a WAV file holds (%2): select a shorter range or check the sampling rate (%3 Hz).</source>
        <translation>声音在 44100 Hz 下将有 %1 个采样点，超过 WAV 文件所能容纳的数量（%2）：请选择更短的范围，或检查采样率（%3 Hz）。</translation>
    </message>
    <message>
        <source>The sound would have %1 samples at 44100 Hz, which need %2 of memory to make, and %3 are free: select a shorter range or check the sampling rate (%4 Hz).</source>
        <translation>声音在 44100 Hz 下将有 %1 个采样点，生成它需要 %2 内存，而可用内存只有 %3：请选择更短的范围，或检查采样率（%4 Hz）。</translation>
    </message>
    <message>
        <source>The cursor range is too short for a sound at 44100 Hz: place the cursors further apart.</source>
        <translation>光标范围太短，无法生成 44100 Hz 的声音：请把光标拉开一些。</translation>
    </message>
    <message>
        <source>A signal extraction is running; cancel it or wait for its result.</source>
        <translation>信号提取正在进行；请取消或等待其结果。</translation>
    </message>
    <message>
        <source>In progress ...</source>
        <translation>进行中 ...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Stop the signal extraction</source>
        <translation>停止信号提取</translation>
    </message>
    <message>
        <source>Cancelling the signal extraction ...</source>
        <translation>正在取消信号提取 ...</translation>
    </message>
    <message>
        <source>Cancelling the signal cutting ...</source>
        <translation>正在取消信号切割 ...</translation>
    </message>
    <message>
        <source>Signal Cutting cancelled.</source>
        <translation>信号切割已取消。</translation>
    </message>
    <message>
        <source>Signal extraction finished!..Idle...</source>
        <translation>信号提取完成！..空闲...</translation>
    </message>
    <message>
        <source>Signal extraction failed!..Idle...</source>
        <translation>信号提取失败！..空闲...</translation>
    </message>
    <message>
        <source>Signal extraction found no events!..Idle...</source>
        <translation>信号提取未找到事件！..空闲...</translation>
    </message>
    <message>
        <source>Signal Cutting failed!..Idle...</source>
        <translation>信号切割失败！..空闲...</translation>
    </message>
    <message>
        <source>Signal Cutting wrote nothing!..Idle...</source>
        <translation>信号切割未写入任何文件！..空闲...</translation>
    </message>
    <message>
        <source>Signal Cutting finished!..Idle...</source>
        <translation>信号切割完成！..空闲...</translation>
    </message>
    <message>
        <source>Start manual analysis!..Idle...</source>
        <translation>开始手动分析！..空闲...</translation>
    </message>
</context>
<context>
    <name>MusicPlayer</name>
    <message>
        <source>The sound cannot be played: %1</source>
        <translation>无法播放声音：%1</translation>
    </message>
    <message>
        <source>The sound cannot be played: Qt Multimedia has no media backend here. The file is kept at %1.</source>
        <translation>无法播放声音：此处的 Qt Multimedia 没有媒体后端。文件保存在 %1。</translation>
    </message>
    <message>
        <source>The sound cannot be played: this computer has no audio output device. The file is kept at %1.</source>
        <translation>无法播放声音：这台计算机没有音频输出设备。文件保存在 %1。</translation>
    </message>
</context>
<context>
    <name>Cavas2DSignalview</name>
    <message>
        <source>Current (pA)</source>
        <translation>电流 (pA)</translation>
    </message>
    <message>
        <source>Time (ms)</source>
        <translation>时间 (ms)</translation>
    </message>
    <message>
        <source>Overall Preview</source>
        <translation>总览</translation>
    </message>
    <message>
        <source>signal index %1</source>
        <translation>信号序号 %1</translation>
    </message>
    <message>
        <source>This event table cannot be shown: %1</source>
        <translation>无法显示此事件表：%1</translation>
    </message>
    <message>
        <source>Cureent (pA)</source>
        <translation>电流 (pA)</translation>
    </message>
</context>
<context>
    <name>velmora::Cavas2DSignalview</name>
    <message>
        <source>Current (pA)</source>
        <translation>电流 (pA)</translation>
    </message>
    <message>
        <source>Time (ms)</source>
        <translation>时间 (ms)</translation>
    </message>
    <message>
        <source>Overall Preview</source>
        <translation>总览</translation>
    </message>
    <message>
        <source>signal index %1</source>
        <translation>信号序号 %1</translation>
    </message>
    <message>
        <source>This event table cannot be shown: %1</source>
        <translation>无法显示此事件表：%1</translation>
    </message>
    <message>
        <source>Cureent (pA)</source>
        <translation>电流 (pA)</translation>
    </message>
</context>
<context>
    <name>ArtistFoundationForm</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>ColorLayout</name>
    <message>
        <source>Choose a colour</source>
        <translation>选择颜色</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a colour: the row keeps %2.</source>
        <translation>“%1”不是颜色：此行保留 %2。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a colour.</source>
        <translation>“%1”不是颜色。</translation>
    </message>
</context>
<context>
    <name>Linetwinxy</name>
    <message>
        <source>Set twin x or y</source>
        <translation>设置共享 x 或 y 的双轴</translation>
    </message>
    <message>
        <source>twin:</source>
        <translation>双轴：</translation>
    </message>
</context>
<context>
    <name>VlmEvent</name>
    <message>
        <source>Set Plot orientation</source>
        <translation>设置绘图方向</translation>
    </message>
    <message>
        <source>orientation:</source>
        <translation>方向：</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>VlmLine2d</name>
    <message>
        <source>%1: the stored settings cannot be drawn</source>
        <translation>%1：无法按存储的设置绘制</translation>
    </message>
    <message>
        <source>%1 Parameter Setting</source>
        <translation>%1 参数设置</translation>
    </message>
    <message>
        <source>The settings of %1 cannot be shown: %2</source>
        <translation>无法显示 %1 的设置：%2</translation>
    </message>
</context>
<context>
    <name>PlotBuilder</name>
    <message>
        <source>The figure cannot be laid out on %1 grid columns: a grid needs at least one column.</source>
        <translation>图形无法按 %1 个网格列排布：网格至少需要一列。</translation>
    </message>
    <message>
        <source>one X and Y must be selected at least!</source>
        <translation>至少要选择一个 X 列和一个 Y 列！</translation>
    </message>
    <message>
        <source>The %1 column &quot;%2&quot; does not hold numbers.</source>
        <translation>%1 列“%2”不是数值。</translation>
    </message>
    <message>
        <source>The label %1 of the column &quot;%2&quot; cannot name a series: %3</source>
        <translation>列“%2”的标签 %1 不能用作数据系列的名称：%3</translation>
    </message>
    <message>
        <source>The %1 column &quot;%2&quot; cannot label an axis: %3</source>
        <translation>%1 列“%2”不能用作坐标轴标签：%3</translation>
    </message>
    <message>
        <source>The confidence ellipse of &quot;%1&quot; and &quot;%2&quot; cannot be drawn: point %3 of %4 is not finite (x = %5, y = %6).</source>
        <translation>无法绘制“%1”与“%2”的置信椭圆：%4 个点中的第 %3 个点不是有限值（x = %5，y = %6）。</translation>
    </message>
    <message>
        <source>The confidence ellipse of &quot;%1&quot; and &quot;%2&quot; cannot be drawn: the spread of the points is too large.</source>
        <translation>无法绘制“%1”与“%2”的置信椭圆：这些点的离散程度过大。</translation>
    </message>
    <message>
        <source>%1 Y columns are selected but only %2 yerr columns: select one yerr column for each Y column, or none.</source>
        <translation>选择了 %1 个 Y 列，但只有 %2 个 yerr 列：请为每个 Y 列选择一个 yerr 列，或都不选。</translation>
    </message>
    <message>
        <source>one X and more than two Y column must be selected at least!</source>
        <translation>至少要选择一个 X 列和两个以上的 Y 列！</translation>
    </message>
    <message>
        <source>Only one X column is supported for this plot!</source>
        <translation>此图只支持一个 X 列！</translation>
    </message>
    <message>
        <source>The Y columns of a stack chart must have the same length.</source>
        <translation>堆积图的各 Y 列长度必须相同。</translation>
    </message>
    <message>
        <source>no data selected</source>
        <translation>未选择数据</translation>
    </message>
    <message>
        <source>The Y column &quot;%1&quot; has no values to draw.</source>
        <translation>Y 列“%1”没有可绘制的值。</translation>
    </message>
    <message>
        <source>No time-frequency map to draw.</source>
        <translation>没有可绘制的时频图。</translation>
    </message>
    <message>
        <source>The sampling rate must be a positive number of hertz, not %1.</source>
        <translation>采样率必须是正的赫兹数，而不是 %1。</translation>
    </message>
    <message>
        <source>Every Y column must have as many values as the X column (%1), not %2.</source>
        <translation>每个 Y 列的值个数必须与 X 列相同（%1），而不是 %2。</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; has no values to count.</source>
        <translation>列“%1”没有可统计的值。</translation>
    </message>
    <message>
        <source>The amplitude map is empty.</source>
        <translation>幅值图为空。</translation>
    </message>
    <message>
        <source>A histogram with its fit line needs two X and two Y columns: the bars, then the line.</source>
        <translation>带拟合线的直方图需要两个 X 列和两个 Y 列：先是柱，然后是线。</translation>
    </message>
    <message>
        <source>The weights column &quot;%1&quot; has %2 values but its Y column &quot;%3&quot; has %4.</source>
        <translation>权重列“%1”有 %2 个值，但它的 Y 列“%3”有 %4 个值。</translation>
    </message>
    <message>
        <source>The X column has %1 values but the Y column &quot;%2&quot; has %3.</source>
        <translation>X 列有 %1 个值，但 Y 列“%2”有 %3 个值。</translation>
    </message>
    <message>
        <source>Cancel plot</source>
        <translation>已取消绘图</translation>
    </message>
    <message>
        <source>one group bar plots can only have one X column!</source>
        <translation>一组柱状图只能有一个 X 列！</translation>
    </message>
    <message>
        <source>Every error column must have as many values as the X column.</source>
        <translation>每个误差列的值数目必须与 X 列相同。</translation>
    </message>
    <message>
        <source>The Y columns hold no heights to draw.</source>
        <translation>Y 列中没有可绘制的高度。</translation>
    </message>
    <message>
        <source>Set columns</source>
        <translation>设置列数</translation>
    </message>
    <message>
        <source>Enter colum num:</source>
        <translation>输入列数：</translation>
    </message>
</context>
<context>
    <name>BaseForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>LineEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>drawstyle</source>
        <translation>绘制样式</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all Lines</source>
        <translation>应用到所有线条</translation>
    </message>
</context>
<context>
    <name>LineshadeEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>drawstyle</source>
        <translation>绘制样式</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all Lines</source>
        <translation>应用到所有线条</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
</context>
<context>
    <name>stemEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>stemline</source>
        <translation>茎线</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>Applied to all stem</source>
        <translation>应用到所有茎线</translation>
    </message>
</context>
<context>
    <name>velmora::paramfetch::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>预处理</translation>
    </message>
    <message>
        <source>Wavelets</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Savgol_filter</source>
        <translation>Savgol 滤波</translation>
    </message>
    <message>
        <source>LowPass Filter</source>
        <translation>低通滤波</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>重采样</translation>
    </message>
    <message>
        <source>polyorder</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>window_length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source>Threhold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>fluctuation2</source>
        <translation>波动2</translation>
    </message>
    <message>
        <source>fluctuation</source>
        <translation>波动</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Downward</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>Upward</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>ignore time less/ms:</source>
        <translation>忽略短于（ms）：</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>StopDiff</source>
        <translation>停止差值</translation>
    </message>
    <message>
        <source>BaseLineNum</source>
        <translation>基线点数</translation>
    </message>
    <message>
        <source>ClusterNum</source>
        <translation>聚类数</translation>
    </message>
    <message>
        <source>Kernel Size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>StopNum</source>
        <translation>停止数</translation>
    </message>
    <message>
        <source>sigma</source>
        <translation>sigma</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Preprocessing</source>
        <translation>预处理</translation>
    </message>
    <message>
        <source>Wavelets</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Savgol_filter</source>
        <translation>Savgol 滤波</translation>
    </message>
    <message>
        <source>LowPass Filter</source>
        <translation>低通滤波</translation>
    </message>
    <message>
        <source>Resampling</source>
        <translation>重采样</translation>
    </message>
    <message>
        <source>polyorder</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>window_length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>General Setup</source>
        <translation>常规设置</translation>
    </message>
    <message>
        <source>Threhold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <source>fluctuation2</source>
        <translation>波动2</translation>
    </message>
    <message>
        <source>fluctuation</source>
        <translation>波动</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Baseline</source>
        <translation>基线</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>Downward</source>
        <translation>向下</translation>
    </message>
    <message>
        <source>Upward</source>
        <translation>向上</translation>
    </message>
    <message>
        <source>ignore time less/ms:</source>
        <translation>忽略短于（ms）：</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <source>StopDiff</source>
        <translation>停止差值</translation>
    </message>
    <message>
        <source>BaseLineNum</source>
        <translation>基线点数</translation>
    </message>
    <message>
        <source>ClusterNum</source>
        <translation>聚类数</translation>
    </message>
    <message>
        <source>Kernel Size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>StopNum</source>
        <translation>停止数</translation>
    </message>
    <message>
        <source>sigma</source>
        <translation>sigma</translation>
    </message>
    <message>
        <source>lamp</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>p</source>
        <translation>非对称</translation>
    </message>
    <message>
        <source>niter</source>
        <translation>迭代</translation>
    </message>
    <message>
        <source>overlay</source>
        <translation>叠加方向</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>Cmap Normalization</source>
        <translation>颜色映射归一化</translation>
    </message>
    <message>
        <source>NormType</source>
        <translation>归一类型</translation>
    </message>
    <message>
        <source>vcenter</source>
        <translation>中心值</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>halfrange</source>
        <translation>半宽</translation>
    </message>
    <message>
        <source>gamma</source>
        <translation>伽马</translation>
    </message>
    <message>
        <source>ncolors</source>
        <translation>颜色数</translation>
    </message>
    <message>
        <source>Vmin</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>boundaries</source>
        <translation>边界</translation>
    </message>
    <message>
        <source>Sample Frequency</source>
        <translation>采样频率</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>nfft</source>
        <translation>FFT 点数</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>sides</source>
        <translation>频谱边</translation>
    </message>
    <message>
        <source>onesided</source>
        <translation>单边</translation>
    </message>
    <message>
        <source>twosided</source>
        <translation>双边</translation>
    </message>
    <message>
        <source>Methods</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>eps</source>
        <translation>邻域半径</translation>
    </message>
    <message>
        <source>min_samples</source>
        <translation>最少样本数</translation>
    </message>
    <message>
        <source>normalization</source>
        <translation>标准化</translation>
    </message>
    <message>
        <source>n_cluster</source>
        <translation>簇数</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Scalling</source>
        <translation>缩放</translation>
    </message>
</context>
<context>
    <name>PsdChart</name>
    <message>
        <source>The samples of %1 have no sampling rate: select a range of at least two samples.</source>
        <translation>%1 的采样点没有采样率：请选择至少两个采样点的范围。</translation>
    </message>
    <message>
        <source>PSD</source>
        <translation>功率谱密度</translation>
    </message>
    <message>
        <source>Computing the power spectral density...</source>
        <translation>正在计算功率谱密度...</translation>
    </message>
</context>
<context>
    <name>figurecatalog</name>
    <message>
        <source>The figure type %1 is not available yet.</source>
        <translation>图形类型 %1 暂不可用。</translation>
    </message>
</context>
<context>
    <name>figureobjsets</name>
    <message>
        <source>The plot element %1 is not available yet.</source>
        <translation>绘图元素 %1 暂不可用。</translation>
    </message>
</context>
<context>
    <name>Velmora</name>
    <message>
        <source>Select the columns to plot in a table window first.</source>
        <translation>请先在表格窗口中选择要绘制的列。</translation>
    </message>
    <message>
        <source>Select samples between the cursors of a signal window first.</source>
        <translation>请先在信号窗口的光标之间选择采样点。</translation>
    </message>
</context>
<context>
    <name>ColorLayout</name>
    <message>
        <source>Choose a font</source>
        <translation>选择字体</translation>
    </message>
</context>
<context>
    <name>FigureExportForm</name>
    <message>
        <source>Export Figures</source>
        <translation>导出图形</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Name each file after its figure</source>
        <translation>按图形名称命名每个文件</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Dpi</source>
        <translation>Dpi</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>透明</translation>
    </message>
</context>
<context>
    <name>FigureStoreForm</name>
    <message>
        <source>Figure Save</source>
        <translation>保存图形</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Dpi</source>
        <translation>Dpi</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>透明</translation>
    </message>
</context>
<context>
    <name>FontBase</name>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>字族</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>粗细</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
</context>
<context>
    <name>InfSpanForm</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>horizontal span</source>
        <translation>水平区间</translation>
    </message>
    <message>
        <source>vertical span</source>
        <translation>竖直区间</translation>
    </message>
    <message>
        <source>xmin</source>
        <translation>xmin</translation>
    </message>
    <message>
        <source>xmax</source>
        <translation>xmax</translation>
    </message>
    <message>
        <source>ymin</source>
        <translation>ymin</translation>
    </message>
    <message>
        <source>ymax</source>
        <translation>ymax</translation>
    </message>
</context>
<context>
    <name>InfinityLineForm</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Line Type</source>
        <translation>线类型</translation>
    </message>
    <message>
        <source>VLine</source>
        <translation>竖直线</translation>
    </message>
    <message>
        <source>HLine</source>
        <translation>水平线</translation>
    </message>
    <message>
        <source>slopeline</source>
        <translation>斜线</translation>
    </message>
    <message>
        <source>Tab 1</source>
        <translation>页 1</translation>
    </message>
    <message>
        <source>coord</source>
        <translation>坐标</translation>
    </message>
    <message>
        <source>min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Tab 2</source>
        <translation>页 2</translation>
    </message>
    <message>
        <source>slope</source>
        <translation>斜率</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>transform</source>
        <translation>坐标系</translation>
    </message>
    <message>
        <source>By</source>
        <translation>方式</translation>
    </message>
    <message>
        <source>x1</source>
        <translation>x1</translation>
    </message>
    <message>
        <source>y1</source>
        <translation>y1</translation>
    </message>
    <message>
        <source>y2</source>
        <translation>y2</translation>
    </message>
    <message>
        <source>x2</source>
        <translation>x2</translation>
    </message>
</context>
<context>
    <name>MplTextDia</name>
    <message>
        <source>Text Editer</source>
        <translation>文本编辑</translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation>注释</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>TextXY</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>va</source>
        <translation>竖直</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>ha</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭头</translation>
    </message>
    <message>
        <source>arrowXY</source>
        <translation>箭头位置</translation>
    </message>
    <message>
        <source>Arrow style</source>
        <translation>箭头样式</translation>
    </message>
    <message>
        <source>Connet style </source>
        <translation>连接样式 </translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Edge color</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>BBox</source>
        <translation>文本框</translation>
    </message>
    <message>
        <source>boxstyle</source>
        <translation>框样式</translation>
    </message>
    <message>
        <source>line width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>内边距</translation>
    </message>
</context>
<context>
    <name>VlmTablePanel</name>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Copying the rows to the clipboard...</source>
        <translation>正在将行复制到剪贴板...</translation>
    </message>
    <message>
        <source>Working out the matrix of the columns...</source>
        <translation>正在计算各列的矩阵...</translation>
    </message>
    <message>
        <source>Unpivoting the sheet...</source>
        <translation>正在逆透视工作表...</translation>
    </message>
    <message>
        <source>Counting the values...</source>
        <translation>正在统计各值的个数...</translation>
    </message>
    <message>
        <source>Pivoting the sheet...</source>
        <translation>正在透视工作表...</translation>
    </message>
    <message>
        <source>Transposing the sheet...</source>
        <translation>正在转置工作表...</translation>
    </message>
    <message>
        <source>Joining the sheets...</source>
        <translation>正在拼接工作表...</translation>
    </message>
    <message>
        <source>Rescaling the columns...</source>
        <translation>正在归一化各列...</translation>
    </message>
    <message>
        <source>Sorting the rows...</source>
        <translation>正在排序各行...</translation>
    </message>
    <message>
        <source>Copying the sheet...</source>
        <translation>正在复制工作表...</translation>
    </message>
    <message>
        <source>Querying the rows...</source>
        <translation>正在查询各行...</translation>
    </message>
    <message>
        <source>Describing the columns...</source>
        <translation>正在统计各列...</translation>
    </message>
    <message>
        <source>Computing the statistic...</source>
        <translation>正在计算统计量...</translation>
    </message>
    <message>
        <source>Merging the sheets...</source>
        <translation>正在合并工作表...</translation>
    </message>
    <message>
        <source>Splitting the column...</source>
        <translation>正在拆分该列...</translation>
    </message>
    <message>
        <source>Converting the columns...</source>
        <translation>正在转换各列的类型...</translation>
    </message>
    <message>
        <source>Pasting the rows...</source>
        <translation>正在粘贴各行...</translation>
    </message>
    <message>
        <source>Replacing the values of the columns...</source>
        <translation>正在替换各列的值...</translation>
    </message>
    <message>
        <source>Fitting the least-squares line...</source>
        <translation>正在拟合最小二乘直线...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>No sheet is shown.</source>
        <translation>没有显示工作表。</translation>
    </message>
    <message>
        <source>No sheet was made.</source>
        <translation>没有生成工作表。</translation>
    </message>
    <message>
        <source>There is no sheet at tab %1 any more.</source>
        <translation>第 %1 个标签处已没有工作表。</translation>
    </message>
    <message>
        <source>Date query</source>
        <translation>数据查询</translation>
    </message>
    <message>
        <source>The query %1 cannot be run: %2</source>
        <translation>无法执行查询 %1：%2</translation>
    </message>
    <message>
        <source>The query %1 gave no sheet.</source>
        <translation>查询 %1 没有生成工作表。</translation>
    </message>
    <message>
        <source>The pivot table cannot be made from these fields.</source>
        <translation>无法用这些字段生成透视表。</translation>
    </message>
    <message>
        <source>Value Count</source>
        <translation>值计数</translation>
    </message>
    <message>
        <source>The values of this column cannot be counted.</source>
        <translation>无法对此列的值计数。</translation>
    </message>
    <message>
        <source>The sheet cannot be unpivoted with these fields.</source>
        <translation>无法用这些字段对工作表逆透视。</translation>
    </message>
    <message>
        <source>timesum</source>
        <translation>时间汇总</translation>
    </message>
    <message>
        <source>The time sums of this sheet cannot be made.</source>
        <translation>无法生成此工作表的时间汇总。</translation>
    </message>
    <message>
        <source>covariance</source>
        <translation>协方差</translation>
    </message>
    <message>
        <source>The expression %1 cannot be evaluated on sheet %2.</source>
        <translation>无法在工作表 %2 上计算表达式 %1。</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Delete rows</source>
        <translation>删除行</translation>
    </message>
    <message>
        <source>The values of sheet %1 could not be replaced.</source>
        <translation>无法替换工作表 %1 的值。</translation>
    </message>
    <message>
        <source>Auto fill</source>
        <translation>自动填充</translation>
    </message>
    <message>
        <source>Sheet %1 has no row %2.</source>
        <translation>工作表 %1 没有第 %2 行。</translation>
    </message>
    <message>
        <source>Drop NaN rows</source>
        <translation>删除空值行</translation>
    </message>
    <message>
        <source>Sort by column</source>
        <translation>按列排序</translation>
    </message>
    <message>
        <source>transpose</source>
        <translation>转置</translation>
    </message>
    <message>
        <source>Delete columns</source>
        <translation>删除列</translation>
    </message>
    <message>
        <source>Move columns</source>
        <translation>移动列</translation>
    </message>
    <message>
        <source>Update Type</source>
        <translation>更改类型</translation>
    </message>
    <message>
        <source>Update Label</source>
        <translation>更改标签</translation>
    </message>
</context>
<context>
    <name>Fig2DCore</name>
    <message>
        <source>Please choose a folder.</source>
        <translation>请选择一个文件夹。</translation>
    </message>
    <message>
        <source>A file name cannot hold a folder: %1</source>
        <translation>文件名中不能含有文件夹：%1</translation>
    </message>
    <message>
        <source>Please give the figure a file name.</source>
        <translation>请为图形指定文件名。</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>文件夹 %1 不存在。</translation>
    </message>
    <message>
        <source>The two points of the line must differ.</source>
        <translation>直线的两个点必须不同。</translation>
    </message>
    <message>
        <source>The file %1 exists already. Do you want to replace it?</source>
        <translation>文件 %1 已存在。要替换它吗？</translation>
    </message>
</context>
<context>
    <name>AxesEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>FaceColor</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;axis aspect&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;坐标轴纵横比&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>on</source>
        <translation>开</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>等比</translation>
    </message>
    <message>
        <source>scaled</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>tight</source>
        <translation>紧凑</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>square</source>
        <translation>正方</translation>
    </message>
    <message>
        <source>customed</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Splines:</source>
        <translation>轴脊：</translation>
    </message>
    <message>
        <source>outward</source>
        <translation>向外</translation>
    </message>
    <message>
        <source>data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>线条颜色</translation>
    </message>
    <message>
        <source>Legend:</source>
        <translation>图例：</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Frameon</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Grid:</source>
        <translation>网格：</translation>
    </message>
    <message>
        <source>LineStyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>upper right</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>upper left</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>lower left</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>lower right</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>center left</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>center right</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>lower center</source>
        <translation>下中</translation>
    </message>
    <message>
        <source>upper center</source>
        <translation>上中</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>ncol</source>
        <translation>列数</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Xlabel:</source>
        <translation>X 标签：</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Xlim:</source>
        <translation>X 范围：</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Tick style：</source>
        <translation>刻度样式：</translation>
    </message>
    <message>
        <source>in</source>
        <translation>朝内</translation>
    </message>
    <message>
        <source>out</source>
        <translation>朝外</translation>
    </message>
    <message>
        <source>inout</source>
        <translation>内外</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>xMajorLocator:</source>
        <translation>x 主刻度定位：</translation>
    </message>
    <message>
        <source>numticks</source>
        <translation>刻度数</translation>
    </message>
    <message>
        <source>Multiple base</source>
        <translation>倍数基数</translation>
    </message>
    <message>
        <source>nbins</source>
        <translation>区间数</translation>
    </message>
    <message>
        <source>integer ticks？</source>
        <translation>整数刻度？</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>linthresh</source>
        <translation>线性阈值</translation>
    </message>
    <message>
        <source>xMinorLocator:</source>
        <translation>x 次刻度定位：</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Xticks fmt:</source>
        <translation>X 刻度格式：</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>seq</source>
        <translation>分隔符</translation>
    </message>
    <message>
        <source>vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>decimals</source>
        <translation>小数位</translation>
    </message>
    <message>
        <source>Func</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>prefix</source>
        <translation>前缀</translation>
    </message>
    <message>
        <source>suffix</source>
        <translation>后缀</translation>
    </message>
    <message>
        <source>labelFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>labelColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>LabelRotation</source>
        <translation>标签旋转</translation>
    </message>
    <message>
        <source>Xaxis</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <source>Ylabel:</source>
        <translation>Y 标签：</translation>
    </message>
    <message>
        <source>Ylim:</source>
        <translation>Y 范围：</translation>
    </message>
    <message>
        <source>yMajorLocator:</source>
        <translation>y 主刻度定位：</translation>
    </message>
    <message>
        <source>yMinorLocator:</source>
        <translation>y 次刻度定位：</translation>
    </message>
    <message>
        <source>Yticks fmt:</source>
        <translation>Y 刻度格式：</translation>
    </message>
    <message>
        <source>Yaxis</source>
        <translation>Y 轴</translation>
    </message>
    <message>
        <source>Zlabel:</source>
        <translation>Z 标签：</translation>
    </message>
    <message>
        <source>Zlim:</source>
        <translation>Z 范围：</translation>
    </message>
    <message>
        <source>zMajorLocator:</source>
        <translation>z 主刻度定位：</translation>
    </message>
    <message>
        <source>zMinorLocator:</source>
        <translation>z 次刻度定位：</translation>
    </message>
    <message>
        <source>Zticks fmt:</source>
        <translation>Z 刻度格式：</translation>
    </message>
    <message>
        <source>zaxis</source>
        <translation>Z 轴</translation>
    </message>
    <message>
        <source>Font setting</source>
        <translation>字体设置</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Apply to all axes</source>
        <translation>应用到所有坐标轴</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dash_dot</source>
        <translation>点划线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Scale Factor</source>
        <translation>比例因子</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a number</source>
        <translation>%1：“%2”不是数字</translation>
    </message>
    <message>
        <source>%1 Multiple base</source>
        <translation>%1 倍数基数</translation>
    </message>
    <message>
        <source>%1 scale factor</source>
        <translation>%1 比例因子</translation>
    </message>
    <message>
        <source>%1 limits</source>
        <translation>%1 范围</translation>
    </message>
    <message>
        <source>Zaxis</source>
        <translation>Z 轴</translation>
    </message>
    <message>
        <source>Spines shown:</source>
        <translation>显示的轴脊：</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>标签：</translation>
    </message>
    <message>
        <source>Label place:</source>
        <translation>标签位置：</translation>
    </message>
    <message>
        <source>Label pad:</source>
        <translation>标签间距：</translation>
    </message>
    <message>
        <source>Swap the limits</source>
        <translation>交换上下限</translation>
    </message>
    <message>
        <source>Limits:</source>
        <translation>范围：</translation>
    </message>
    <message>
        <source>Tick side:</source>
        <translation>刻度位置：</translation>
    </message>
    <message>
        <source>Tick direction:</source>
        <translation>刻度方向：</translation>
    </message>
    <message>
        <source>Tick length:</source>
        <translation>刻度长度：</translation>
    </message>
    <message>
        <source>Tick width:</source>
        <translation>刻度宽度：</translation>
    </message>
    <message>
        <source>Tick label rotation:</source>
        <translation>刻度标签旋转：</translation>
    </message>
    <message>
        <source>%1: two limits expected</source>
        <translation>%1：需要两个界限</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↔</source>
        <translation>↔</translation>
    </message>
    <message>
        <source>↕</source>
        <translation>↕</translation>
    </message>
    <message>
        <source>AutoLocator</source>
        <translation>AutoLocator</translation>
    </message>
    <message>
        <source>LinearLocator</source>
        <translation>LinearLocator</translation>
    </message>
    <message>
        <source>MultipleLocator</source>
        <translation>MultipleLocator</translation>
    </message>
    <message>
        <source>MaxNLocator</source>
        <translation>MaxNLocator</translation>
    </message>
    <message>
        <source>LogLocator</source>
        <translation>LogLocator</translation>
    </message>
    <message>
        <source>SymmetricalLogLocator</source>
        <translation>SymmetricalLogLocator</translation>
    </message>
    <message>
        <source>NullLocator</source>
        <translation>NullLocator</translation>
    </message>
    <message>
        <source>StrCategoryLocator</source>
        <translation>StrCategoryLocator</translation>
    </message>
    <message>
        <source>FixedLocator</source>
        <translation>FixedLocator</translation>
    </message>
    <message>
        <source>ScalarFormatter</source>
        <translation>ScalarFormatter</translation>
    </message>
    <message>
        <source>NullFormatter</source>
        <translation>NullFormatter</translation>
    </message>
    <message>
        <source>StrMethodFormatter</source>
        <translation>StrMethodFormatter</translation>
    </message>
    <message>
        <source>EngFormatter</source>
        <translation>EngFormatter</translation>
    </message>
    <message>
        <source>PercentFormatter</source>
        <translation>PercentFormatter</translation>
    </message>
    <message>
        <source>StrCategoryFormatter</source>
        <translation>StrCategoryFormatter</translation>
    </message>
    <message>
        <source>LogFormatter</source>
        <translation>LogFormatter</translation>
    </message>
    <message>
        <source>FuncFormatter</source>
        <translation>FuncFormatter</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>both</source>
        <translation>两侧</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>下方</translation>
    </message>
    <message>
        <source>upper</source>
        <translation>上方</translation>
    </message>
</context>
<context>
    <name>SCEditer2</name>
    <message>
        <source>Legend</source>
        <translation>图例</translation>
    </message>
    <message>
        <source>Colour minimum</source>
        <translation>颜色最小值</translation>
    </message>
    <message>
        <source>Colour maximum</source>
        <translation>颜色最大值</translation>
    </message>
    <message>
        <source>Colour map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Marker area (pt²)</source>
        <translation>标记面积 (pt²)</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Colour bar</source>
        <translation>颜色条</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Fraction</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>长宽比</translation>
    </message>
    <message>
        <source>Colour bar label</source>
        <translation>颜色条标签</translation>
    </message>
</context>
<context>
    <name>velmora::figureeditwidget::SCEditer2</name>
    <message>
        <source>Legend</source>
        <translation>图例</translation>
    </message>
    <message>
        <source>Colour minimum</source>
        <translation>颜色最小值</translation>
    </message>
    <message>
        <source>Colour maximum</source>
        <translation>颜色最大值</translation>
    </message>
    <message>
        <source>Colour map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Marker area (pt²)</source>
        <translation>标记面积 (pt²)</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Colour bar</source>
        <translation>颜色条</translation>
    </message>
    <message>
        <source>Side</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Fraction</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>Aspect</source>
        <translation>长宽比</translation>
    </message>
    <message>
        <source>Colour bar label</source>
        <translation>颜色条标签</translation>
    </message>
</context>
<context>
    <name>Scatteringkde</name>
    <message>
        <source>Set columns</source>
        <translation>设置列数</translation>
    </message>
    <message>
        <source>Enter colum num:</source>
        <translation>输入列数：</translation>
    </message>
</context>
<context>
    <name>Scatterkdehistochart</name>
    <message>
        <source>This scatter plot only support one group of data!</source>
        <translation>此散点图只支持一组数据！</translation>
    </message>
</context>
<context>
    <name>SignalModel</name>
    <message>
        <source>Model version &lt; 2.3.0. Please use the previous toolbox.</source>
        <translation>模型版本 &lt; 2.3.0。请使用旧版工具箱。</translation>
    </message>
    <message>
        <source>The model file &quot;%1&quot; names the version %2, which is not a version number.</source>
        <translation>模型文件“%1”标明的版本 %2 不是版本号。</translation>
    </message>
    <message>
        <source>The model file &quot;%1&quot; cannot be read: %2</source>
        <translation>无法读取模型文件“%1”：%2</translation>
    </message>
    <message>
        <source> It was written by version %1, newer than this program (%2).</source>
        <translation> 它由版本 %1 写入，比本程序（%2）更新。</translation>
    </message>
    <message>
        <source>Nothing was written: the file type %1 is not one of .mat, .npy, .csv, .txt and .xlsx.</source>
        <translation>未写入任何文件：文件类型 %1 不是 .mat、.npy、.csv、.txt 或 .xlsx 之一。</translation>
    </message>
    <message>
        <source>Nothing was written: no signal has a result table.</source>
        <translation>未写入任何文件：没有信号带有结果表。</translation>
    </message>
    <message>
        <source>Nothing was written: no signal matches the selection.</source>
        <translation>未写入任何文件：没有信号符合所选条件。</translation>
    </message>
    <message>
        <source>Nothing was written: the file type %1 is not .mat or .npy.</source>
        <translation>未写入任何文件：文件类型 %1 不是 .mat 或 .npy。</translation>
    </message>
    <message>
        <source>The recurrence plot of %1 samples needs %2 GB of memory, more than the %3 GB it may use; choose a shorter signal.</source>
        <translation>%1 个采样点的递归图需要 %2 GB 内存，超过可用的 %3 GB；请选择更短的信号。</translation>
    </message>
    <message>
        <source>The samples of the signal window are all equal; they have no recurrence plot.</source>
        <translation>信号窗口中的采样点全部相等，无法生成递归图。</translation>
    </message>
    <message>
        <source>The signal window holds samples that are not numbers (NaN or infinite); they have no recurrence plot.</source>
        <translation>信号窗口中含有非数值的采样点（NaN 或无穷大），无法生成递归图。</translation>
    </message>
</context>
<context>
    <name>VlmFilter</name>
    <message>
        <source>order %1 is too high for these band edges: choose a lower order</source>
        <translation>阶数 %1 对这些频带边界过高：请选择较低的阶数</translation>
    </message>
</context>
<context>
    <name>Superlets</name>
    <message>
        <source>The signal holds samples that are not numbers (NaN or infinite); it has no superlet map.</source>
        <translation>信号中含有非数值的采样点（NaN 或无穷大），无法生成超小波时频图。</translation>
    </message>
</context>
<context>
    <name>velmora::listchooser::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Reference Sheet</source>
        <translation>参考工作表</translation>
    </message>
</context>
<context>
    <name>Velmora</name>
    <message>
        <source>View fitted Signal</source>
        <translation>查看拟合信号</translation>
    </message>
    <message>
        <source>Select the table of an event analysis in the Table group of a folder first.</source>
        <translation>请先在文件夹的表格组中选择一个事件分析的表格。</translation>
    </message>
    <message>
        <source>The table %1 holds no fitted traces of an event analysis.</source>
        <translation>表格 %1 不含事件分析的拟合曲线。</translation>
    </message>
    <message>
        <source>The sheet %1 of the table %2 holds no events of an event analysis.</source>
        <translation>表格 %2 的工作表 %1 不含事件分析的事件。</translation>
    </message>
    <message>
        <source>The curve-fit window could not open: %1</source>
        <translation>无法打开曲线拟合窗口：%1</translation>
    </message>
    <message>
        <source>Only no more than 5 instance of nanopore toolbox is supported</source>
        <translation>最多只支持同时打开 5 个纳米孔工具箱</translation>
    </message>
</context>
<context>
    <name>Fig2DCore</name>
    <message>
        <source>The settings of the axes %1 cannot be shown: %2</source>
        <translation>无法显示坐标轴 %1 的设置：%2</translation>
    </message>
    <message>
        <source>The %1 axis has automatic ticks, so &quot;FixedLocator&quot; has no tick positions to keep for it. Choose another locator for the %1 axis; nothing was applied.</source>
        <translation>%1 轴的刻度是自动的，因此“FixedLocator”没有可沿用的刻度位置。请为 %1 轴选择其他定位器；未应用任何设置。</translation>
    </message>
    <message>
        <source>The %1 axis&apos;s major ticks need a count of at least 1: &quot;%2&quot; cannot place ticks with 0. Set a count of 1 or more; nothing was applied.</source>
        <translation>%1 轴的主刻度数至少为 1：“%2”无法以 0 放置刻度。请设为 1 或更大；未应用任何设置。</translation>
    </message>
    <message>
        <source>The %1 axis&apos;s &quot;SymmetricalLogLocator&quot; needs a linear range around 0 (linthresh) larger than 0, not %2. Set the linear range; nothing was applied.</source>
        <translation>%1 轴的“SymmetricalLogLocator”需要大于 0 的 0 附近线性范围（linthresh），而不是 %2。请设置线性范围；未应用任何设置。</translation>
    </message>
    <message>
        <source>The %1 axis&apos;s &quot;%2&quot; needs a base larger than 1, not %3. Set the base; nothing was applied.</source>
        <translation>%1 轴的“%2”需要大于 1 的底数，而不是 %3。请设置底数；未应用任何设置。</translation>
    </message>
    <message>
        <source>The %1 axis&apos;s &quot;PercentFormatter&quot; needs a value other than 0 to stand for 100 %. Set it; nothing was applied.</source>
        <translation>%1 轴的“PercentFormatter”需要一个不为 0 的值来表示 100 %。请设置该值；未应用任何设置。</translation>
    </message>
    <message>
        <source>The height ratios of the grid&apos;s rows must each be larger than 0, not %1. Nothing was applied.</source>
        <translation>网格各行的高度比例都必须大于 0，而不是 %1。未应用任何设置。</translation>
    </message>
    <message>
        <source>The width ratios of the grid&apos;s columns must each be larger than 0, not %1. Nothing was applied.</source>
        <translation>网格各列的宽度比例都必须大于 0，而不是 %1。未应用任何设置。</translation>
    </message>
    <message>
        <source>The width and the height of the figure must each be larger than 0 cm, not %1 cm by %2 cm. Nothing was applied.</source>
        <translation>图形的宽度和高度都必须大于 0 cm，而不是 %1 cm × %2 cm。未应用任何设置。</translation>
    </message>
    <message>
        <source>The colour %1 of the super title is not a colour: give a name (&quot;white&quot;), a hex code (&quot;#ffffff&quot;) or a grey level from 0 to 1 (&quot;0.5&quot;). Nothing was applied.</source>
        <translation>总标题的颜色 %1 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。</translation>
    </message>
    <message>
        <source>The colour %1 of the super x label is not a colour: give a name (&quot;white&quot;), a hex code (&quot;#ffffff&quot;) or a grey level from 0 to 1 (&quot;0.5&quot;). Nothing was applied.</source>
        <translation>总 X 标签的颜色 %1 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。</translation>
    </message>
    <message>
        <source>The colour %1 of the super y label is not a colour: give a name (&quot;white&quot;), a hex code (&quot;#ffffff&quot;) or a grey level from 0 to 1 (&quot;0.5&quot;). Nothing was applied.</source>
        <translation>总 Y 标签的颜色 %1 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。</translation>
    </message>
    <message>
        <source>The colour %1 is not a colour: give a name (&quot;white&quot;), a hex code (&quot;#ffffff&quot;) or a grey level from 0 to 1 (&quot;0.5&quot;). Nothing was applied.</source>
        <translation>颜色 %1 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。</translation>
    </message>
    <message>
        <source>The face colour %1 is not a colour: give a name (&quot;white&quot;), a hex code (&quot;#ffffff&quot;) or a grey level from 0 to 1 (&quot;0.5&quot;). Nothing was applied.</source>
        <translation>背景色 %1 不是颜色：请给出颜色名（“white”）、十六进制代码（“#ffffff”）或 0 到 1 之间的灰度（“0.5”）。未应用任何设置。</translation>
    </message>
    <message>
        <source>The bottom edge of the axes (%1) must lie below the top edge (%2): &quot;bottom&quot; and &quot;top&quot; are positions measured from the bottom of the figure, from 0 to 1. Nothing was applied.</source>
        <translation>坐标区的下边缘（%1）必须低于上边缘（%2）：“下”和“上”是从图形底部量起的位置，取值 0 到 1。未应用任何设置。</translation>
    </message>
    <message>
        <source>The left edge of the axes (%1) must lie left of the right edge (%2): &quot;left&quot; and &quot;right&quot; are positions measured from the left of the figure, from 0 to 1. Nothing was applied.</source>
        <translation>坐标区的左边缘（%1）必须在右边缘（%2）的左侧：“左”和“右”是从图形左侧量起的位置，取值 0 到 1。未应用任何设置。</translation>
    </message>
</context>
<context>
    <name>SampleRecordViewer</name>
    <message>
        <source>Reversing the sign of the samples...</source>
        <translation>正在反转样本的符号...</translation>
    </message>
    <message>
        <source>Making the table of the cursor range...</source>
        <translation>正在生成光标范围的表格...</translation>
    </message>
    <message>
        <source>The window is still working on the last request: cancel it or wait for its result.</source>
        <translation>窗口仍在处理上一个请求：请取消或等待其结果。</translation>
    </message>
    <message>
        <source>Cancelling…</source>
        <translation>正在取消…</translation>
    </message>
    <message>
        <source>Stop the computation; nothing is written</source>
        <translation>停止计算；不写入任何内容</translation>
    </message>
    <message>
        <source>Working…</source>
        <translation>处理中…</translation>
    </message>
    <message>
        <source>Cancelled: nothing was written.</source>
        <translation>已取消：未写入任何内容。</translation>
    </message>
    <message>
        <source>The samples changed while the computation ran; nothing was written.</source>
        <translation>计算期间采样点已改变；未写入任何内容。</translation>
    </message>
    <message>
        <source>Runing baselineadjustting...</source>
        <translation>正在拟合基线...</translation>
    </message>
</context>
<context>
    <name>Scatteringkde</name>
    <message>
        <source>Computing the point densities...</source>
        <translation>正在计算各点的密度...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Density scatter</source>
        <translation>密度散点图</translation>
    </message>
</context>
<context>
    <name>ScatterNlabel</name>
    <message>
        <source>Drawing the labelled series...</source>
        <translation>正在绘制各标签的散点系列...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Labelled scatter</source>
        <translation>标签散点图</translation>
    </message>
</context>
<context>
    <name>Dialog_dropdata</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Add Data Range</source>
        <translation>添加数据区间</translation>
    </message>
</context>
<context>
    <name>velmora::denoise::Dialog</name>
    <message>
        <source>Denoise</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Window length</source>
        <translation>窗口长度</translation>
    </message>
    <message>
        <source>Polynomial order</source>
        <translation>多项式阶数</translation>
    </message>
    <message>
        <source>Derivative</source>
        <translation>导数阶数</translation>
    </message>
    <message>
        <source>Sample spacing</source>
        <translation>采样间隔</translation>
    </message>
    <message>
        <source>Edge mode</source>
        <translation>边缘模式</translation>
    </message>
    <message>
        <source>Wavelet</source>
        <translation>小波</translation>
    </message>
    <message>
        <source>Extension mode</source>
        <translation>延拓模式</translation>
    </message>
    <message>
        <source>Level (0: maximum)</source>
        <translation>层数（0：最大）</translation>
    </message>
    <message>
        <source>Fraction of samples</source>
        <translation>采样比例</translation>
    </message>
    <message>
        <source>Kernel size</source>
        <translation>核大小</translation>
    </message>
    <message>
        <source>Block size (s)</source>
        <translation>块大小（秒）</translation>
    </message>
    <message>
        <source>Clip size</source>
        <translation>片段大小</translation>
    </message>
    <message>
        <source>Whitening variance (%)</source>
        <translation>白化方差（%）</translation>
    </message>
    <message>
        <source>Denominator threshold</source>
        <translation>分母阈值</translation>
    </message>
</context>
<context>
    <name>velmora::filter::FDialog</name>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>Filter type</source>
        <translation>滤波器类型</translation>
    </message>
    <message>
        <source>Padding</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>频带</translation>
    </message>
    <message>
        <source>Low-pass</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>High-pass</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>Band-pass</source>
        <translation>带通</translation>
    </message>
    <message>
        <source>Band-stop</source>
        <translation>带阻</translation>
    </message>
    <message>
        <source>Low edge</source>
        <translation>低截止频率</translation>
    </message>
    <message>
        <source>High edge</source>
        <translation>高截止频率</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>阶数</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
</context>
<context>
    <name>FDialog</name>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>Filter type</source>
        <translation>滤波器类型</translation>
    </message>
    <message>
        <source>Padding</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>频带</translation>
    </message>
    <message>
        <source>Low-pass</source>
        <translation>低通</translation>
    </message>
    <message>
        <source>High-pass</source>
        <translation>高通</translation>
    </message>
    <message>
        <source>Band-pass</source>
        <translation>带通</translation>
    </message>
    <message>
        <source>Band-stop</source>
        <translation>带阻</translation>
    </message>
    <message>
        <source>Low edge</source>
        <translation>低截止频率</translation>
    </message>
    <message>
        <source>High edge</source>
        <translation>高截止频率</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>阶数</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>采样范围</translation>
    </message>
    <message>
        <source>between cursors</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
</context>
<context>
    <name>DialogBaseline</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>func</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>method type</source>
        <translation>方法族</translation>
    </message>
    <message>
        <source>between curose</source>
        <translation>光标之间</translation>
    </message>
    <message>
        <source>Full Trace</source>
        <translation>整条信号</translation>
    </message>
    <message>
        <source>Data Range</source>
        <translation>数据范围</translation>
    </message>
    <message>
        <source>segmentation</source>
        <translation>分段</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>keep baseline</source>
        <translation>保留基线</translation>
    </message>
    <message>
        <source>subtract baseline</source>
        <translation>扣除基线</translation>
    </message>
    <message>
        <source>poly</source>
        <translation>poly</translation>
    </message>
    <message>
        <source>poly_order</source>
        <translation>poly_order</translation>
    </message>
    <message>
        <source>poly1</source>
        <translation>poly1</translation>
    </message>
    <message>
        <source>modpoly</source>
        <translation>modpoly</translation>
    </message>
    <message>
        <source>max_iter</source>
        <translation>max_iter</translation>
    </message>
    <message>
        <source>use_original</source>
        <translation>use_original</translation>
    </message>
    <message>
        <source>mask_initial_peaks</source>
        <translation>mask_initial_peaks</translation>
    </message>
    <message>
        <source>imodpoly</source>
        <translation>imodpoly</translation>
    </message>
    <message>
        <source>num_std</source>
        <translation>num_std</translation>
    </message>
    <message>
        <source>penalized_poly</source>
        <translation>penalized_poly</translation>
    </message>
    <message>
        <source>cost_function</source>
        <translation>cost_function</translation>
    </message>
    <message>
        <source>loess</source>
        <translation>loess</translation>
    </message>
    <message>
        <source>scale</source>
        <translation>scale</translation>
    </message>
    <message>
        <source>fraction</source>
        <translation>fraction</translation>
    </message>
    <message>
        <source>quant_reg</source>
        <translation>quant_reg</translation>
    </message>
    <message>
        <source>quantile</source>
        <translation>quantile</translation>
    </message>
    <message>
        <source>goldindec</source>
        <translation>goldindec</translation>
    </message>
    <message>
        <source>peak_ratio</source>
        <translation>peak_ratio</translation>
    </message>
    <message>
        <source>whittaker</source>
        <translation>whittaker</translation>
    </message>
    <message>
        <source>lam</source>
        <translation>lam</translation>
    </message>
    <message>
        <source>asls</source>
        <translation>asls</translation>
    </message>
    <message>
        <source>diff_order</source>
        <translation>diff_order</translation>
    </message>
    <message>
        <source>p</source>
        <translation>p</translation>
    </message>
    <message>
        <source>iasls</source>
        <translation>iasls</translation>
    </message>
    <message>
        <source>airpls</source>
        <translation>airpls</translation>
    </message>
    <message>
        <source>arpls</source>
        <translation>arpls</translation>
    </message>
    <message>
        <source>drpls</source>
        <translation>drpls</translation>
    </message>
    <message>
        <source>eta</source>
        <translation>eta</translation>
    </message>
    <message>
        <source>iarpls</source>
        <translation>iarpls</translation>
    </message>
    <message>
        <source>aspls</source>
        <translation>aspls</translation>
    </message>
    <message>
        <source>psalsa</source>
        <translation>psalsa</translation>
    </message>
    <message>
        <source>derpsalsa</source>
        <translation>derpsalsa</translation>
    </message>
    <message>
        <source>num_smooths</source>
        <translation>num_smooths</translation>
    </message>
    <message>
        <source>morphological</source>
        <translation>morphological</translation>
    </message>
    <message>
        <source>half_window</source>
        <translation>half_window</translation>
    </message>
    <message>
        <source>increment</source>
        <translation>increment</translation>
    </message>
    <message>
        <source>max_hits</source>
        <translation>max_hits</translation>
    </message>
    <message>
        <source>mpls</source>
        <translation>mpls</translation>
    </message>
    <message>
        <source>mor</source>
        <translation>mor</translation>
    </message>
    <message>
        <source>imor</source>
        <translation>imor</translation>
    </message>
    <message>
        <source>mormol</source>
        <translation>mormol</translation>
    </message>
    <message>
        <source>smooth_half_window</source>
        <translation>smooth_half_window</translation>
    </message>
    <message>
        <source>amormol</source>
        <translation>amormol</translation>
    </message>
    <message>
        <source>rolling_ball</source>
        <translation>rolling_ball</translation>
    </message>
    <message>
        <source>mwmv</source>
        <translation>mwmv</translation>
    </message>
    <message>
        <source>tophat</source>
        <translation>tophat</translation>
    </message>
    <message>
        <source>mpspline</source>
        <translation>mpspline</translation>
    </message>
    <message>
        <source>spline_degree</source>
        <translation>spline_degree</translation>
    </message>
    <message>
        <source>lam_smooth</source>
        <translation>lam_smooth</translation>
    </message>
    <message>
        <source>num_knots</source>
        <translation>num_knots</translation>
    </message>
    <message>
        <source>jbcd</source>
        <translation>jbcd</translation>
    </message>
    <message>
        <source>alpha</source>
        <translation>alpha</translation>
    </message>
    <message>
        <source>gamma</source>
        <translation>gamma</translation>
    </message>
    <message>
        <source>beta</source>
        <translation>beta</translation>
    </message>
    <message>
        <source>spline</source>
        <translation>spline</translation>
    </message>
    <message>
        <source>mixture_model</source>
        <translation>mixture_model</translation>
    </message>
    <message>
        <source>irsqr</source>
        <translation>irsqr</translation>
    </message>
    <message>
        <source>corner_cutting</source>
        <translation>corner_cutting</translation>
    </message>
    <message>
        <source>pspline_asls</source>
        <translation>pspline_asls</translation>
    </message>
    <message>
        <source>pspline_iasls</source>
        <translation>pspline_iasls</translation>
    </message>
    <message>
        <source>pspline_airpls</source>
        <translation>pspline_airpls</translation>
    </message>
    <message>
        <source>pspline_arpls</source>
        <translation>pspline_arpls</translation>
    </message>
    <message>
        <source>pspline_drpls</source>
        <translation>pspline_drpls</translation>
    </message>
    <message>
        <source>pspline_iarpls</source>
        <translation>pspline_iarpls</translation>
    </message>
    <message>
        <source>pspline_aspls</source>
        <translation>pspline_aspls</translation>
    </message>
    <message>
        <source>pspline_psalsa</source>
        <translation>pspline_psalsa</translation>
    </message>
    <message>
        <source>pspline_derpsalsa</source>
        <translation>pspline_derpsalsa</translation>
    </message>
    <message>
        <source>smooth</source>
        <translation>smooth</translation>
    </message>
    <message>
        <source>noise_median</source>
        <translation>noise_median</translation>
    </message>
    <message>
        <source>snip</source>
        <translation>snip</translation>
    </message>
    <message>
        <source>max_half_window</source>
        <translation>max_half_window</translation>
    </message>
    <message>
        <source>filter_order</source>
        <translation>filter_order</translation>
    </message>
    <message>
        <source>decreasing</source>
        <translation>decreasing</translation>
    </message>
    <message>
        <source>swima</source>
        <translation>swima</translation>
    </message>
    <message>
        <source>min_half_window</source>
        <translation>min_half_window</translation>
    </message>
    <message>
        <source>ipsa</source>
        <translation>ipsa</translation>
    </message>
    <message>
        <source>ria</source>
        <translation>ria</translation>
    </message>
    <message>
        <source>side</source>
        <translation>side</translation>
    </message>
    <message>
        <source>width_scale</source>
        <translation>width_scale</translation>
    </message>
    <message>
        <source>classification</source>
        <translation>classification</translation>
    </message>
    <message>
        <source>dietrich</source>
        <translation>dietrich</translation>
    </message>
    <message>
        <source>interp_half_window</source>
        <translation>interp_half_window</translation>
    </message>
    <message>
        <source>golotvin</source>
        <translation>golotvin</translation>
    </message>
    <message>
        <source>sections</source>
        <translation>sections</translation>
    </message>
    <message>
        <source>std_distribution</source>
        <translation>std_distribution</translation>
    </message>
    <message>
        <source>fill_half_window</source>
        <translation>fill_half_window</translation>
    </message>
    <message>
        <source>fastchrom</source>
        <translation>fastchrom</translation>
    </message>
    <message>
        <source>min_fwhm</source>
        <translation>min_fwhm</translation>
    </message>
    <message>
        <source>cwt_br</source>
        <translation>cwt_br</translation>
    </message>
    <message>
        <source>symmetric</source>
        <translation>symmetric</translation>
    </message>
    <message>
        <source>fabc</source>
        <translation>fabc</translation>
    </message>
    <message>
        <source>asymmetric_truncated_quadratic</source>
        <translation>asymmetric_truncated_quadratic</translation>
    </message>
    <message>
        <source>symmetric_truncated_quadratic</source>
        <translation>symmetric_truncated_quadratic</translation>
    </message>
    <message>
        <source>asymmetric_huber</source>
        <translation>asymmetric_huber</translation>
    </message>
    <message>
        <source>symmetric_huber</source>
        <translation>symmetric_huber</translation>
    </message>
    <message>
        <source>asymmetric_indec</source>
        <translation>asymmetric_indec</translation>
    </message>
    <message>
        <source>symmetric_indec</source>
        <translation>symmetric_indec</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>both</source>
        <translation>both</translation>
    </message>
    <message>
        <source>left</source>
        <translation>left</translation>
    </message>
    <message>
        <source>right</source>
        <translation>right</translation>
    </message>
</context>
<context>
    <name>Visual2D</name>
    <message>
        <source>The selected columns have no row to plot.</source>
        <translation>所选列中没有可绘制的行。</translation>
    </message>
    <message>
        <source>The %1 column &quot;%2&quot; holds no finite value to plot.</source>
        <translation>%1 列“%2”没有可绘制的有限数值。</translation>
    </message>
    <message>
        <source>The sheet &quot;%1&quot; has no rows to plot.</source>
        <translation>工作表“%1”没有可绘制的行。</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; holds no finite value to plot.</source>
        <translation>列“%1”没有可绘制的有限数值。</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; holds texts, which have no logarithmic scale.</source>
        <translation>列“%1”为文本，无法使用对数刻度。</translation>
    </message>
</context>
<context>
    <name>DialogSampleRate</name>
    <message>
        <source>Sampling Rate</source>
        <translation>采样率</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>采样率</translation>
    </message>
    <message>
        <source>Every channel sampled at the rate of the channel on view takes the new rate: its times, the cursor range and the saved item follow.</source>
        <translation>所有与显示中通道采样率相同的通道都采用新的采样率：其时间、光标范围和保存的项目随之改变。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>BoxChartInitForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>notch</source>
        <translation>凹口</translation>
    </message>
    <message>
        <source>showmeans</source>
        <translation>显示均值</translation>
    </message>
</context>
<context>
    <name>Coloemeshparm</name>
    <message>
        <source>Colormesh Init</source>
        <translation>色块网格初始设置</translation>
    </message>
</context>
<context>
    <name>HeatmapParam</name>
    <message>
        <source>Heatmap Init</source>
        <translation>热图初始设置</translation>
    </message>
</context>
<context>
    <name>DrawColorForm</name>
    <message>
        <source>Color Selector</source>
        <translation>颜色选择器</translation>
    </message>
    <message>
        <source>Base Color</source>
        <translation>基本颜色</translation>
    </message>
    <message>
        <source>Selected Color  </source>
        <translation>已选颜色  </translation>
    </message>
    <message>
        <source>Tableau Color</source>
        <translation>Tableau 颜色</translation>
    </message>
    <message>
        <source>Alpha  </source>
        <translation>透明度  </translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>CSS Color</source>
        <translation>CSS 颜色</translation>
    </message>
</context>
<context>
    <name>DrawPsdParam</name>
    <message>
        <source>PSD Parm</source>
        <translation>PSD 参数</translation>
    </message>
    <message>
        <source>%1 must be a whole number.</source>
        <translation>%1 必须是整数。</translation>
    </message>
</context>
<context>
    <name>FigEditerForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Figax</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>SizeModel</source>
        <translation>尺寸模式</translation>
    </message>
    <message>
        <source>Customed</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>SCI one Column</source>
        <translation>SCI 单栏</translation>
    </message>
    <message>
        <source>SCI 1/2 Column</source>
        <translation>SCI 1/2 栏</translation>
    </message>
    <message>
        <source>SCI 1/4 Column</source>
        <translation>SCI 1/4 栏</translation>
    </message>
    <message>
        <source>Width(cm)</source>
        <translation>宽度(cm)</translation>
    </message>
    <message>
        <source>Height(cm)</source>
        <translation>高度(cm)</translation>
    </message>
    <message>
        <source>Facecolor</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>suptitle</source>
        <translation>总标题</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>supxlabel</source>
        <translation>总 X 标签</translation>
    </message>
    <message>
        <source>supylabel</source>
        <translation>总 Y 标签</translation>
    </message>
    <message>
        <source>Axes</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>Curves</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FigLineConfig</name>
    <message>
        <source>Line Setting</source>
        <translation>线条设置</translation>
    </message>
</context>
<context>
    <name>ListedColour</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Segment</source>
        <translation>分段数</translation>
    </message>
    <message>
        <source>List Num</source>
        <translation>颜色数</translation>
    </message>
    <message>
        <source>Colormap</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Alpha</source>
        <translation>透明度</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <source>From Start</source>
        <translation>从起点取</translation>
    </message>
    <message>
        <source>Evenly</source>
        <translation>均匀取</translation>
    </message>
    <message>
        <source>From End</source>
        <translation>从终点取</translation>
    </message>
</context>
<context>
    <name>MplListColor</name>
    <message>
        <source>fromFig</source>
        <translation>图中颜色</translation>
    </message>
</context>
<context>
    <name>Uniformdrawnorm</name>
    <message>
        <source>Alert</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please check the normrange set</source>
        <translation>请检查边界的设置</translation>
    </message>
    <message>
        <source>The normalisation cannot be shown in the chooser: %1</source>
        <translation>无法在选择器中显示此归一化：%1</translation>
    </message>
</context>
<context>
    <name>Wizard</name>
    <message>
        <source>Wizard</source>
        <translation>向导</translation>
    </message>
    <message>
        <source>Asexgrid </source>
        <translation>坐标轴网格 </translation>
    </message>
    <message>
        <source>Figure Size</source>
        <translation>图形尺寸</translation>
    </message>
    <message>
        <source>Width/cm</source>
        <translation>宽度/cm</translation>
    </message>
    <message>
        <source>Height/cm</source>
        <translation>高度/cm</translation>
    </message>
    <message>
        <source>Axes Grids</source>
        <translation>坐标轴网格</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Cols</source>
        <translation>列数</translation>
    </message>
    <message>
        <source>Add Axes</source>
        <translation>添加坐标轴</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>新建行</source>
        <translation>新建行</translation>
    </message>
    <message>
        <source>新建列</source>
        <translation>新建列</translation>
    </message>
    <message>
        <source>Set Axes Type</source>
        <translation>设置坐标轴类型</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Axes Builder</source>
        <translation>坐标轴构建器</translation>
    </message>
    <message>
        <source>Going back to the grid empties it: the axes painted in it are lost. Go back?</source>
        <translation>返回网格页会清空网格：其中绘制的坐标轴将丢失。是否返回？</translation>
    </message>
    <message>
        <source>Going on builds the grid anew: the axes painted in it are lost. Go on?</source>
        <translation>继续会重新生成网格：其中绘制的坐标轴将丢失。是否继续？</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>There are empty cell without axes in the grid</source>
        <translation>网格中有未放置坐标轴的空单元格</translation>
    </message>
</context>
<context>
    <name>heatmapDlglog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>XticksLabel</source>
        <translation>X 刻度标签</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>表头</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>First Row</source>
        <translation>第一行</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>YticksLabel</source>
        <translation>Y 刻度标签</translation>
    </message>
    <message>
        <source>RowIndex</source>
        <translation>行索引</translation>
    </message>
    <message>
        <source>First Column</source>
        <translation>第一列</translation>
    </message>
    <message>
        <source>Show annotation</source>
        <translation>显示数值标注</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>.2g</source>
        <translation>.2g</translation>
    </message>
    <message>
        <source>transpose</source>
        <translation>转置</translation>
    </message>
</context>
<context>
    <name>velmora::bslfitset::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>lamp</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>p</source>
        <translation>非对称</translation>
    </message>
    <message>
        <source>niter</source>
        <translation>迭代</translation>
    </message>
    <message>
        <source>overlay</source>
        <translation>叠加方向</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
</context>
<context>
    <name>velmora::drawnormedit::Dialog</name>
    <message>
        <source>Cmap Normalization</source>
        <translation>颜色映射归一化</translation>
    </message>
    <message>
        <source>NormType</source>
        <translation>归一类型</translation>
    </message>
    <message>
        <source>vcenter</source>
        <translation>中心值</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>halfrange</source>
        <translation>半宽</translation>
    </message>
    <message>
        <source>gamma</source>
        <translation>伽马</translation>
    </message>
    <message>
        <source>ncolors</source>
        <translation>颜色数</translation>
    </message>
    <message>
        <source>Vmin</source>
        <translation>最小值</translation>
    </message>
    <message>
        <source>boundaries</source>
        <translation>边界</translation>
    </message>
</context>
<context>
    <name>velmora::drawpsd::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Sample Frequency</source>
        <translation>采样频率</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>nfft</source>
        <translation>FFT 点数</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>sides</source>
        <translation>频谱边</translation>
    </message>
    <message>
        <source>onesided</source>
        <translation>单边</translation>
    </message>
    <message>
        <source>twosided</source>
        <translation>双边</translation>
    </message>
</context>
<context>
    <name>CurveFitModel</name>
    <message>
        <source>The lower bound of %1 must be below its upper bound.</source>
        <translation>%1 的下限必须小于其上限。</translation>
    </message>
    <message>
        <source>at least two points are needed to estimate a step</source>
        <translation>估计阶跃至少需要两个点</translation>
    </message>
    <message>
        <source>The data to fit hold %1 at point %2 of %3 (x = %4); leave such points out.</source>
        <translation>待拟合的数据在第 %2 个点（共 %3 个，x = %4）处为 %1；请去掉这样的点。</translation>
    </message>
    <message>
        <source>The fit cannot start: the model is %1 at x = %2 (point %3 of %4) with the start values %5. Choose start values where the model is defined.</source>
        <translation>拟合无法开始：在初始值 %5 下，模型在 x = %2（第 %3 个点，共 %4 个）处为 %1。请选择使模型有定义的初始值。</translation>
    </message>
    <message>
        <source>The fit ended where the model is not defined: it is %1 at x = %2 (point %3 of %4) with %5.</source>
        <translation>拟合停在模型无定义之处：在 %5 下，模型在 x = %2（第 %3 个点，共 %4 个）处为 %1。</translation>
    </message>
    <message>
        <source>The model is not a finite number at point %1 with the start values %2.</source>
        <translation>在初始值 %2 下，模型在第 %1 个点处不是有限数值。</translation>
    </message>
    <message>
        <source>The fit stopped at %1: a small step of %2 from there makes the model not a finite number, so its slope cannot be taken.</source>
        <translation>拟合停在 %1：从该处将 %2 稍作变动，模型即不再是有限数值，因而无法求得其斜率。</translation>
    </message>
    <message>
        <source>The fit ended with a chi-square of %1: the squares of its residuals (the largest %2 at x = %3) are beyond the range of floating-point numbers. Fit the data in units that make them smaller.</source>
        <translation>拟合结束时卡方为 %1：其残差（最大者为 x = %3 处的 %2）的平方超出了浮点数的范围。请换用使数据更小的单位再拟合。</translation>
    </message>
    <message>
        <source>The fit stopped at %1: its next step is not a finite number, since its residuals and their slopes are too large for the arithmetic of the fit. Fit the data in units that make them smaller.</source>
        <translation>拟合停在 %1：其下一步不是有限数值，因为残差及其斜率对拟合的运算而言过大。请换用使数据更小的单位再拟合。</translation>
    </message>
</context>
<context>
    <name>CurveFitLayout</name>
    <message>
        <source>Curve Fit Tools</source>
        <translation>曲线拟合工具</translation>
    </message>
    <message>
        <source>Data of FigObj</source>
        <translation>图形对象数据</translation>
    </message>
    <message>
        <source>DataSource</source>
        <translation>数据源</translation>
    </message>
    <message>
        <source>Xdata</source>
        <translation>X 数据</translation>
    </message>
    <message>
        <source>Ydata</source>
        <translation>Y 数据</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Build-in Model</source>
        <translation>内置模型</translation>
    </message>
    <message>
        <source>Multi Model</source>
        <translation>组合模型</translation>
    </message>
    <message>
        <source>Customed Model</source>
        <translation>自定义模型</translation>
    </message>
    <message>
        <source>Tab1</source>
        <translation>页1</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>模型：</translation>
    </message>
    <message>
        <source>Degree:</source>
        <translation>阶数：</translation>
    </message>
    <message>
        <source>Equation:</source>
        <translation>公式：</translation>
    </message>
    <message>
        <source>Tab2</source>
        <translation>页2</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Tab3</source>
        <translation>页3</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-style:italic;&quot;&gt;f(x)&lt;/span&gt;=&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-style:italic;&quot;&gt;f(x)&lt;/span&gt;=&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:14pt; font-style:italic; color:#ff7403;&quot;&gt;Customed Model need set the initial value!&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:14pt; font-style:italic; color:#ff7403;&quot;&gt;自定义模型需要设置初始值！&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Auto Parms</source>
        <translation>自动参数</translation>
    </message>
    <message>
        <source>FitRange:</source>
        <translation>拟合范围：</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>idle...</source>
        <translation>空闲...</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>拟合</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Method</source>
        <translation>方法</translation>
    </message>
</context>
<context>
    <name>NonlinearFitting</name>
    <message>
        <source>Columns were inserted or deleted in the sheet, and column %1 cannot be told from the others by its name. Open the curve-fit window again to choose among the sheet&apos;s columns.</source>
        <translation>工作表中有列被插入或删除，而列 %1 无法凭名称与其他列区分。请重新打开曲线拟合窗口，从工作表现有的列中选择。</translation>
    </message>
    <message numerus="yes">
        <source>The sheet has %n column(s): the curve-fit window fits one column of a sheet (y) against another (x).</source>
        <translation>
            <numerusform>工作表只有 %n 列：曲线拟合窗口将工作表的一列（y）对另一列（x）进行拟合。</numerusform>
        </translation>
    </message>
    <message>
        <source>The sheet has no column %1 any more. Open the curve-fit window again to choose among its columns.</source>
        <translation>工作表中已没有列 %1。请重新打开曲线拟合窗口，从工作表现有的列中选择。</translation>
    </message>
    <message>
        <source>Column %1 of the sheet is another column now (&quot;%2&quot;, listed as &quot;%3&quot;): columns were deleted or inserted before it. Open the curve-fit window again to choose among the sheet&apos;s columns.</source>
        <translation>工作表的列 %1 现在是另一列（“%2”，列出时为“%3”）：其前面有列被删除或插入。请重新打开曲线拟合窗口，从工作表现有的列中选择。</translation>
    </message>
    <message>
        <source>The result of the last fit has not been applied. Close the window and lose it?</source>
        <translation>上次拟合的结果尚未应用。关闭窗口并丢弃它吗？</translation>
    </message>
    <message>
        <source>No point to fit: no row of x &quot;%1&quot; and y &quot;%2&quot; holds two finite numbers.</source>
        <translation>没有可拟合的点：x “%1” 与 y “%2” 中没有一行同时是两个有限数值。</translation>
    </message>
    <message>
        <source>No point to fit: no row of x &quot;%1&quot; and y &quot;%2&quot; within the fit range %3 to %4 holds two finite numbers.</source>
        <translation>没有可拟合的点：在拟合范围 %3 到 %4 内，x “%1” 与 y “%2” 中没有一行同时是两个有限数值。</translation>
    </message>
    <message>
        <source>run fitting... %1 evaluations</source>
        <translation>正在拟合... 已计算 %1 次</translation>
    </message>
    <message>
        <source>The figure holds no data to fit.</source>
        <translation>该图形没有可拟合的数据。</translation>
    </message>
    <message>
        <source>Model Error!</source>
        <translation>模型错误！</translation>
    </message>
    <message>
        <source>Choose the two models of the sum first.</source>
        <translation>请先选择求和的两个模型。</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>run fitting...</source>
        <translation>正在拟合...</translation>
    </message>
    <message>
        <source>Fitting Error!</source>
        <translation>拟合错误！</translation>
    </message>
    <message>
        <source>The fit was stopped before it converged.</source>
        <translation>拟合在收敛前被停止。</translation>
    </message>
    <message>
        <source>The fit did not converge: %1</source>
        <translation>拟合未收敛：%1</translation>
    </message>
    <message>
        <source>The fit ended with an R-squared of -inf: the spread of its residuals (the largest %1 at x = %2) is beyond 1e308 times that of y, so the fit does not follow the data. Fit them in units that make them larger.</source>
        <translation>拟合结束时 R 平方为 -inf：其残差的离散程度（最大者为 x = %2 处的 %1）超过 y 的离散程度的 1e308 倍，拟合并未贴合数据。请换用使数据更大的单位再拟合。</translation>
    </message>
    <message>
        <source>Fitting stopped.</source>
        <translation>拟合已停止。</translation>
    </message>
    <message>
        <source>Fitting did not converge!</source>
        <translation>拟合未收敛！</translation>
    </message>
    <message>
        <source>%1 points with NaN or infinite values were left out of the fit.</source>
        <translation>已剔除 %1 个含 NaN 或无穷值的数据点。</translation>
    </message>
    <message>
        <source>fitting success!</source>
        <translation>拟合成功！</translation>
    </message>
    <message>
        <source>undefined (y is constant)</source>
        <translation>无定义（y 为常数）</translation>
    </message>
    <message>
        <source>undefined</source>
        <translation>无定义</translation>
    </message>
</context>
<context>
    <name>paramedit</name>
    <message>
        <source>The settings of %1 cannot be shown: %2</source>
        <translation>无法显示 %1 的设置：%2</translation>
    </message>
    <message>
        <source>Figure Options</source>
        <translation>图形选项</translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation>画布</translation>
    </message>
    <message>
        <source>Width(cm)</source>
        <translation>宽度(cm)</translation>
    </message>
    <message>
        <source>Height(cm)</source>
        <translation>高度(cm)</translation>
    </message>
    <message>
        <source>Auto tight layout</source>
        <translation>自动紧凑布局</translation>
    </message>
    <message>
        <source>Facecolor</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>subplots</source>
        <translation>子图</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>hspace</source>
        <translation>行间距</translation>
    </message>
    <message>
        <source>wspace</source>
        <translation>列间距</translation>
    </message>
    <message>
        <source>height_ratios</source>
        <translation>高度比例</translation>
    </message>
    <message>
        <source>width_ratios</source>
        <translation>宽度比例</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The settings were not applied: %1</source>
        <translation>设置未应用：%1</translation>
    </message>
    <message>
        <source>A ratio cell does not hold a number.</source>
        <translation>比例单元格中不是数字。</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>坐标轴</translation>
    </message>
</context>
<context>
    <name>AxesMarginalEditerForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>FaceColor</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Splines:</source>
        <translation>轴脊：</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>线条颜色</translation>
    </message>
    <message>
        <source>Legend:</source>
        <translation>图例：</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>upper right</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>upper left</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>lower left</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>lower right</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>center left</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>center right</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>lower center</source>
        <translation>下中</translation>
    </message>
    <message>
        <source>upper center</source>
        <translation>上中</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>customed</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>ncol</source>
        <translation>列数</translation>
    </message>
    <message>
        <source>Frameon</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Grid:</source>
        <translation>网格：</translation>
    </message>
    <message>
        <source>LineStyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Xaxis</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <source>Xlabel:</source>
        <translation>X 标签：</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Xlim:</source>
        <translation>X 范围：</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Tick style：</source>
        <translation>刻度样式：</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>in</source>
        <translation>朝内</translation>
    </message>
    <message>
        <source>out</source>
        <translation>朝外</translation>
    </message>
    <message>
        <source>inout</source>
        <translation>内外</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>xMajorLocator:</source>
        <translation>x 主刻度定位：</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>xMinorLocator:</source>
        <translation>x 次刻度定位：</translation>
    </message>
    <message>
        <source>Xticks fmt:</source>
        <translation>X 刻度格式：</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>labelFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>labelColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>LabelRotation</source>
        <translation>标签旋转</translation>
    </message>
    <message>
        <source>Yaxis</source>
        <translation>Y 轴</translation>
    </message>
    <message>
        <source>Ylabel:</source>
        <translation>Y 标签：</translation>
    </message>
    <message>
        <source>Ylim:</source>
        <translation>Y 范围：</translation>
    </message>
    <message>
        <source>yMajorLocator:</source>
        <translation>y 主刻度定位：</translation>
    </message>
    <message>
        <source>yMinorLocator:</source>
        <translation>y 次刻度定位：</translation>
    </message>
    <message>
        <source>Yticks fmt:</source>
        <translation>Y 刻度格式：</translation>
    </message>
    <message>
        <source>marginX</source>
        <translation>边缘 X</translation>
    </message>
    <message>
        <source>Facecolor:</source>
        <translation>背景色：</translation>
    </message>
    <message>
        <source>outward</source>
        <translation>向外</translation>
    </message>
    <message>
        <source>data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>Linecolor</source>
        <translation>线条颜色</translation>
    </message>
    <message>
        <source>marginY</source>
        <translation>边缘 Y</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dash_dot</source>
        <translation>点划线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
</context>
<context>
    <name>ClusterLayout</name>
    <message>
        <source>Clustering</source>
        <translation>聚类</translation>
    </message>
    <message>
        <source>DataSource</source>
        <translation>数据源</translation>
    </message>
    <message>
        <source>Xdata</source>
        <translation>X 数据</translation>
    </message>
    <message>
        <source>Ydata</source>
        <translation>Y 数据</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>模型:</translation>
    </message>
    <message>
        <source>HELP</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>kemans</source>
        <translation>K均值</translation>
    </message>
    <message>
        <source>max_iter</source>
        <translation>最大迭代次数</translation>
    </message>
    <message>
        <source>init</source>
        <translation>初始化</translation>
    </message>
    <message>
        <source>n_clusters</source>
        <translation>簇数</translation>
    </message>
    <message>
        <source>algorithm</source>
        <translation>算法</translation>
    </message>
    <message>
        <source>n_init</source>
        <translation>初始化次数</translation>
    </message>
    <message>
        <source>MiniBatchKMeans</source>
        <translation>小批量K均值</translation>
    </message>
    <message>
        <source>batch_size</source>
        <translation>批大小</translation>
    </message>
    <message>
        <source>DBSCAN</source>
        <translation>DBSCAN</translation>
    </message>
    <message>
        <source>eps</source>
        <translation>邻域半径</translation>
    </message>
    <message>
        <source>min_samples</source>
        <translation>最少样本数</translation>
    </message>
    <message>
        <source>HDBSCAN</source>
        <translation>HDBSCAN</translation>
    </message>
    <message>
        <source>min_cluster_size</source>
        <translation>最小簇大小</translation>
    </message>
    <message>
        <source>GaussianMixture</source>
        <translation>高斯混合</translation>
    </message>
    <message>
        <source>covariance_type</source>
        <translation>协方差类型</translation>
    </message>
    <message>
        <source>n_components</source>
        <translation>成分数</translation>
    </message>
    <message>
        <source>init_params</source>
        <translation>初始化方法</translation>
    </message>
    <message>
        <source>BayesianGaussianMixture</source>
        <translation>贝叶斯高斯混合</translation>
    </message>
    <message>
        <source>OPTICS</source>
        <translation>OPTICS</translation>
    </message>
    <message>
        <source>cluster_method</source>
        <translation>簇提取方法</translation>
    </message>
    <message>
        <source>xi</source>
        <translation>xi</translation>
    </message>
    <message>
        <source>SpectralClustering</source>
        <translation>谱聚类</translation>
    </message>
    <message>
        <source>assign_labels</source>
        <translation>标签分配</translation>
    </message>
    <message>
        <source>random_state</source>
        <translation>随机种子</translation>
    </message>
    <message>
        <source>MeanShift</source>
        <translation>均值漂移</translation>
    </message>
    <message>
        <source>bandwidth</source>
        <translation>带宽</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>拟合</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>中断</translation>
    </message>
    <message>
        <source>idle...</source>
        <translation>空闲...</translation>
    </message>
    <message>
        <source>Cluster Tools</source>
        <translation>聚类工具</translation>
    </message>
    <message>
        <source>k-means++</source>
        <translation>k-means++</translation>
    </message>
    <message>
        <source>random</source>
        <translation>random</translation>
    </message>
    <message>
        <source>lloyd</source>
        <translation>lloyd</translation>
    </message>
    <message>
        <source>elkan</source>
        <translation>elkan</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>ball_tree</source>
        <translation>ball_tree</translation>
    </message>
    <message>
        <source>kd_tree</source>
        <translation>kd_tree</translation>
    </message>
    <message>
        <source>brute</source>
        <translation>brute</translation>
    </message>
    <message>
        <source>best</source>
        <translation>best</translation>
    </message>
    <message>
        <source>generic</source>
        <translation>generic</translation>
    </message>
    <message>
        <source>prims_kdtree</source>
        <translation>prims_kdtree</translation>
    </message>
    <message>
        <source>prims_balltree</source>
        <translation>prims_balltree</translation>
    </message>
    <message>
        <source>boruvka_kdtree</source>
        <translation>boruvka_kdtree</translation>
    </message>
    <message>
        <source>boruvka_balltree</source>
        <translation>boruvka_balltree</translation>
    </message>
    <message>
        <source>kmeans</source>
        <translation>kmeans</translation>
    </message>
    <message>
        <source>full</source>
        <translation>full</translation>
    </message>
    <message>
        <source>tied</source>
        <translation>tied</translation>
    </message>
    <message>
        <source>diag</source>
        <translation>diag</translation>
    </message>
    <message>
        <source>spherical</source>
        <translation>spherical</translation>
    </message>
    <message>
        <source>dbscan</source>
        <translation>dbscan</translation>
    </message>
    <message>
        <source>discretize</source>
        <translation>discretize</translation>
    </message>
</context>
<context>
    <name>velmora::classifier::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Methods</source>
        <translation>方法</translation>
    </message>
    <message>
        <source>eps</source>
        <translation>邻域半径</translation>
    </message>
    <message>
        <source>min_samples</source>
        <translation>最少样本数</translation>
    </message>
    <message>
        <source>normalization</source>
        <translation>标准化</translation>
    </message>
    <message>
        <source>n_cluster</source>
        <translation>簇数</translation>
    </message>
    <message>
        <source>Kmeans</source>
        <translation>K均值</translation>
    </message>
    <message>
        <source>DBSCAN</source>
        <translation>DBSCAN</translation>
    </message>
</context>
<context>
    <name>Clustering</name>
    <message>
        <source>Columns were inserted or deleted in the sheet, and column %1 cannot be told from the others by its name. Open Cluster again to choose among the sheet&apos;s columns.</source>
        <translation>工作表中有列被插入或删除，而列 %1 无法凭名称与其他列区分。请重新打开聚类工具，从工作表现有的列中选择。</translation>
    </message>
    <message>
        <source>The recorded result sheet %1 has not been applied. Close the window and lose it?</source>
        <translation>记录的结果表 %1 尚未应用。关闭窗口并丢弃它吗？</translation>
    </message>
    <message>
        <source>The recorded result sheet %1 has not been applied, and the latest fit has not been recorded. Close the window and lose them?</source>
        <translation>记录的结果表 %1 尚未应用，最近一次拟合也尚未记录。关闭窗口并丢弃它们吗？</translation>
    </message>
    <message>
        <source>The latest fit has not been recorded. Close the window and lose it?</source>
        <translation>最近一次拟合尚未记录。关闭窗口并丢弃它吗？</translation>
    </message>
    <message>
        <source>Clustering Tools</source>
        <translation>聚类工具</translation>
    </message>
    <message>
        <source>Choose an X and a Y column of the sheet first.</source>
        <translation>请先选择工作表的 X 列和 Y 列。</translation>
    </message>
    <message>
        <source>start fitting: %1; method: %2</source>
        <translation>开始拟合：%1；方法：%2</translation>
    </message>
    <message>
        <source>No row of the columns %1 and %2 holds two numbers.</source>
        <translation>列 %1 和列 %2 中没有一行同时含有两个数值。</translation>
    </message>
    <message>
        <source>fitting...</source>
        <translation>拟合中...</translation>
    </message>
    <message>
        <source>fitting... %1%</source>
        <translation>拟合中... %1%</translation>
    </message>
    <message>
        <source>Fitting stopped.</source>
        <translation>拟合已中断。</translation>
    </message>
    <message>
        <source>Fitting failed: %1</source>
        <translation>拟合失败：%1</translation>
    </message>
    <message>
        <source>Fitting finished!</source>
        <translation>拟合完成！</translation>
    </message>
    <message>
        <source>The sheet has no column %1 any more.</source>
        <translation>工作表中已没有列 %1。</translation>
    </message>
    <message>
        <source>Column %1 of the sheet is another column now (&quot;%2&quot;, listed as &quot;%3&quot;): columns were deleted or inserted before it. Open Cluster again to choose among the sheet&apos;s columns.</source>
        <translation>工作表的列 %1 现在是另一列（“%2”，列出时为“%3”）：其前面有列被删除或插入。请重新打开聚类工具，从工作表现有的列中选择。</translation>
    </message>
    <message>
        <source>Choose the X and Y columns and a method, set the method's parameters and press Fit. Record keeps the columns and the labels of the latest fit in a result sheet, several fits side by side; Apply adds that sheet to the table window's workbook. Rows with a missing value are left out and get no label.</source>
        <translation>选择 X 列、Y 列和一种方法，设置该方法的参数后按“拟合”。“记录”把最近一次拟合的两列和标签存入结果工作表，多次拟合并排存放；“应用”把该工作表加入表格窗口的工作簿。含缺失值的行不参与拟合，也没有标签。</translation>
    </message>
</context>
<context>
    <name>VLMCluster</name>
    <message>
        <source>min_samples must be a whole number of at least 2; got %1.</source>
        <translation>min_samples 必须是不小于 2 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>min_samples must be no greater than the number of rows (%1); got %2.</source>
        <translation>min_samples 不能大于行数（%1）；实为 %2。</translation>
    </message>
    <message>
        <source>max_eps must be a number above 0.</source>
        <translation>max_eps 必须是大于 0 的数。</translation>
    </message>
    <message>
        <source>eps must be a number of at least 0; got %1.</source>
        <translation>eps 必须是不小于 0 的数；实为 %1。</translation>
    </message>
    <message>
        <source>eps must be a number above 0; got %1.</source>
        <translation>eps 必须是大于 0 的数；实为 %1。</translation>
    </message>
    <message>
        <source>min_samples must be a whole number of at least 1; got %1.</source>
        <translation>min_samples 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>The settings of %1 must be a record, not %2.</source>
        <translation>%1 的参数必须是一个记录，而不是 %2。</translation>
    </message>
    <message>
        <source>%1 takes no setting '%2'.</source>
        <translation>%1 没有参数“%2”。</translation>
    </message>
    <message>
        <source>%1 of %2 must be a whole number; got %3.</source>
        <translation>%2 的 %1 必须是整数；实为 %3。</translation>
    </message>
    <message>
        <source>%1 of %2 must lie between %3 and %4; got %5.</source>
        <translation>%2 的 %1 必须介于 %3 和 %4 之间；实为 %5。</translation>
    </message>
    <message>
        <source>%1 of %2 must be a number; got %3.</source>
        <translation>%2 的 %1 必须是数；实为 %3。</translation>
    </message>
    <message>
        <source>%1 of %2 must lie %3%4, %5%6; got %7.</source>
        <translation>%2 的 %1 必须在 %3%4, %5%6 内；实为 %7。</translation>
    </message>
    <message>
        <source>%1 of %2 must be one of %3; got %4.</source>
        <translation>%2 的 %1 必须是 %3 之一；实为 %4。</translation>
    </message>
    <message>
        <source>The method key must be a text, not %1.</source>
        <translation>方法名必须是文本，而不是 %1。</translation>
    </message>
    <message>
        <source>Too many points to cluster.</source>
        <translation>要聚类的点太多。</translation>
    </message>
    <message>
        <source>There is no point to search.</source>
        <translation>没有可搜索的点。</translation>
    </message>
    <message>
        <source>Fitting the mixture model failed because some components have ill-defined empirical covariance (for instance caused by singleton or collapsed samples). Try to decrease the number of components, or increase reg_covar.</source>
        <translation>混合模型拟合失败：某些成分的经验协方差无法确定（例如由单个样本或重合的样本造成）。请减少成分数，或增大 reg_covar。</translation>
    </message>
    <message>
        <source>n_components must be a whole number of at least 1; got %1.</source>
        <translation>n_components 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>There are %1 rows to cluster, fewer than the %2 components asked for.</source>
        <translation>要聚类的行有 %1 行，少于所要求的 %2 个成分。</translation>
    </message>
    <message>
        <source>tol must be a number of at least 0.</source>
        <translation>tol 必须是不小于 0 的数。</translation>
    </message>
    <message>
        <source>reg_covar must be a number of at least 0.</source>
        <translation>reg_covar 必须是不小于 0 的数。</translation>
    </message>
    <message>
        <source>max_iter must be a whole number of at least 0; got %1.</source>
        <translation>max_iter 必须是不小于 0 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>n_init must be a whole number of at least 1; got %1.</source>
        <translation>n_init 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>n_clusters must be a whole number of at least 1; got %1.</source>
        <translation>n_clusters 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>There are %1 rows to cluster, fewer than the %2 clusters asked for.</source>
        <translation>要聚类的行有 %1 行，少于所要求的 %2 个簇。</translation>
    </message>
    <message>
        <source>max_iter must be a whole number of at least 1; got %1.</source>
        <translation>max_iter 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>The initial centres must be %1 rows of %2 values.</source>
        <translation>初始中心必须是 %1 行、每行 %2 个值。</translation>
    </message>
    <message>
        <source>batch_size must be a whole number of at least 1; got %1.</source>
        <translation>batch_size 必须是不小于 1 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>reassignment_ratio must be a number of at least 0.</source>
        <translation>reassignment_ratio 必须是不小于 0 的数。</translation>
    </message>
    <message>
        <source>The points to cluster need at least one column.</source>
        <translation>要聚类的点至少需要一列。</translation>
    </message>
    <message>
        <source>The points to cluster hold a missing or infinite value.</source>
        <translation>要聚类的点中含有缺失值或无穷大。</translation>
    </message>
    <message>
        <source>%1 needs at least %2 rows to cluster; there are %3.</source>
        <translation>%1 至少需要 %2 行才能聚类；现有 %3 行。</translation>
    </message>
    <message>
        <source>min_cluster_size must be a whole number of at least 2; got %1.</source>
        <translation>min_cluster_size 必须是不小于 2 的整数；实为 %1。</translation>
    </message>
    <message>
        <source>The spectral embedding did not converge.</source>
        <translation>谱嵌入未收敛。</translation>
    </message>
    <message>
        <source>Spectral clustering compares every row with every other: %1 rows need %2 of memory, and %3 are free.</source>
        <translation>谱聚类要把每一行与其他所有行比较：%1 行需要 %2 内存，而可用的只有 %3。</translation>
    </message>
    <message>
        <source>gamma must be a number above 0.</source>
        <translation>gamma 必须是大于 0 的数。</translation>
    </message>
    <message>
        <source>bandwidth must be a number of at least 0; got %1.</source>
        <translation>bandwidth 必须是不小于 0 的数；实为 %1。</translation>
    </message>
    <message>
        <source>No point was within bandwidth=%1 of any seed. Try a larger bandwidth.</source>
        <translation>没有点落在任何种子的 bandwidth=%1 范围内。请增大带宽。</translation>
    </message>
    <message>
        <source>quantile must lie between 0 and 1.</source>
        <translation>quantile 必须介于 0 和 1 之间。</translation>
    </message>
    <message>
        <source>OPTICS needs eps, the distance at which its ordering is cut into clusters; got None.</source>
        <translation>OPTICS 需要 eps，即把其排序切分成簇的距离；实为 None。</translation>
    </message>
</context>
<context>
    <name>Daravevevidazod</name>
    <message>
        <source>Data Query</source>
        <translation>数据查询</translation>
    </message>
</context>
<context>
    <name>RunBatch</name>
    <message>
        <source>The run was stopped.</source>
        <translation>运行已停止。</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>two sentences of a message</comment>
        <translation>%1%2</translation>
    </message>
    <message numerus="yes">
        <source>The files of %n signal(s) were written.</source>
        <translation>
            <numerusform>已写入 %n 个信号的文件。</numerusform>
        </translation>
    </message>
    <message>
        <source>The toolbox holds no trace.</source>
        <translation>工具箱中没有数据。</translation>
    </message>
    <message>
        <source>fs: the sampling rate must be a positive number.</source>
        <translation>fs：采样率必须是正数。</translation>
    </message>
    <message>
        <source>path: the folder &quot;%1&quot; does not exist.</source>
        <translation>路径：文件夹“%1”不存在。</translation>
    </message>
    <message>
        <source>suffix: %1 is not one of .mat, .csv, .npy and .xlsx.</source>
        <translation>suffix：%1 不是 .mat、.csv、.npy 或 .xlsx 之一。</translation>
    </message>
    <message>
        <source>nperseg must be a positive whole number, not %1.</source>
        <translation>nperseg 必须是正整数，而不是 %1。</translation>
    </message>
    <message>
        <source>%1: the signal window holds no samples.</source>
        <translation>%1：信号窗口中没有采样点。</translation>
    </message>
</context>
<context>
    <name>nanoporeMain</name>
    <message>
        <source>MainWindow</source>
        <translation>主窗口</translation>
    </message>
    <message>
        <source>Signalstatus:</source>
        <translation>信号数：</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>模型：</translation>
    </message>
    <message>
        <source>data size:</source>
        <translation>数据长度：</translation>
    </message>
    <message>
        <source>Signal List</source>
        <translation>信号列表</translation>
    </message>
    <message>
        <source>View Mode</source>
        <translation>查看模式</translation>
    </message>
    <message>
        <source>Edit Mode</source>
        <translation>编辑模式</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Auto Search</source>
        <translation>自动搜索</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>工具栏</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>RunScript</source>
        <translation>运行脚本</translation>
    </message>
    <message>
        <source>Break Running</source>
        <translation>中断运行</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>velmora::datalookup::QueryDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>expression:</source>
        <translation>表达式：</translation>
    </message>
    <message>
        <source>local var</source>
        <translation>局部变量</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>运算符</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>函数</translation>
    </message>
</context>
<context>
    <name>DialogExportRawdata</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data source:</source>
        <translation>数据源：</translation>
    </message>
    <message>
        <source>Time data？</source>
        <translation>时间数据？</translation>
    </message>
    <message>
        <source>Raw Data？</source>
        <translation>原始数据？</translation>
    </message>
    <message>
        <source>Fit Data？</source>
        <translation>拟合数据？</translation>
    </message>
    <message>
        <source>Save Type:</source>
        <translation>保存方式：</translation>
    </message>
    <message>
        <source>Single File</source>
        <translation>单个文件</translation>
    </message>
    <message>
        <source>Separate Files</source>
        <translation>分别保存</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Analyzed</source>
        <translation>已分析</translation>
    </message>
    <message>
        <source>Marked</source>
        <translation>已标记</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>文件名：</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
</context>
<context>
    <name>velmora::exportrawdataform::DialogExportRawdata</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data source:</source>
        <translation>数据源：</translation>
    </message>
    <message>
        <source>Time data？</source>
        <translation>时间数据？</translation>
    </message>
    <message>
        <source>Raw Data？</source>
        <translation>原始数据？</translation>
    </message>
    <message>
        <source>Fit Data？</source>
        <translation>拟合数据？</translation>
    </message>
    <message>
        <source>Save Type:</source>
        <translation>保存方式：</translation>
    </message>
    <message>
        <source>Single File</source>
        <translation>单个文件</translation>
    </message>
    <message>
        <source>Separate Files</source>
        <translation>分别保存</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Analyzed</source>
        <translation>已分析</translation>
    </message>
    <message>
        <source>Marked</source>
        <translation>已标记</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Filename:</source>
        <translation>文件名：</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>文件类型</translation>
    </message>
</context>
<context>
    <name>DialogExportTB</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Target:</source>
        <translation>目标：</translation>
    </message>
    <message>
        <source>To Velmora</source>
        <translation>到 Velmora</translation>
    </message>
    <message>
        <source>To File</source>
        <translation>到文件</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>velmora::exporttbform::DialogExportTB</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Target:</source>
        <translation>目标：</translation>
    </message>
    <message>
        <source>To Velmora</source>
        <translation>到 Velmora</translation>
    </message>
    <message>
        <source>To File</source>
        <translation>到文件</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>BarPatchEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>系列</translation>
    </message>
    <message>
        <source>Face colour</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Edge colour</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Edge width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>Line style</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Hatch</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>Bar width</source>
        <translation>柱宽</translation>
    </message>
    <message>
        <source>Show value labels</source>
        <translation>显示数值标签</translation>
    </message>
    <message>
        <source>Label font</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>Label position</source>
        <translation>标签位置</translation>
    </message>
    <message>
        <source>Label padding</source>
        <translation>标签间距</translation>
    </message>
    <message>
        <source>Label colour</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>Label format</source>
        <translation>标签格式</translation>
    </message>
    <message>
        <source>Error line width</source>
        <translation>误差线宽度</translation>
    </message>
    <message>
        <source>Error colour</source>
        <translation>误差线颜色</translation>
    </message>
    <message>
        <source>Cap size</source>
        <translation>端帽大小</translation>
    </message>
    <message>
        <source>Cap line width</source>
        <translation>端帽线宽</translation>
    </message>
</context>
<context>
    <name>VlmDataArtist</name>
    <message>
        <source>The column &quot;%1&quot; has no values to draw: it is empty or holds only missing or infinite values.</source>
        <translation>列“%1”没有可绘制的值：它为空，或只含缺失值或无穷值。</translation>
    </message>
    <message>
        <source>The settings were not applied: %1</source>
        <translation>设置未应用：%1</translation>
    </message>
</context>
<context>
    <name>VlmHistPatch</name>
    <message>
        <source>The weights of &quot;%1&quot; are %2 values for %3 values.</source>
        <translation>“%1”的权重有 %2 个值，而数据有 %3 个值。</translation>
    </message>
</context>
<context>
    <name>VlmColormesh</name>
    <message>
        <source>The first row holds missing values and cannot label the mesh.</source>
        <translation>第一行含有缺失值，不能作为网格的标签。</translation>
    </message>
    <message>
        <source>The first column holds missing values and cannot label the mesh.</source>
        <translation>第一列含有缺失值，不能作为网格的标签。</translation>
    </message>
    <message>
        <source>Nothing is left to draw once the labels are taken from the sheet.</source>
        <translation>从表中取出标签后已没有可绘制的数据。</translation>
    </message>
</context>
<context>
    <name>VlmHeatmap</name>
    <message>
        <source>The cell format must be a text.</source>
        <translation>单元格格式必须是文本。</translation>
    </message>
    <message>
        <source>The cell format &quot;%1&quot; cannot write a number.</source>
        <translation>单元格格式“%1”无法写出数字。</translation>
    </message>
</context>
<context>
    <name>VlmContour</name>
    <message>
        <source>The matrix of &quot;%1&quot; is empty.</source>
        <translation>“%1”的矩阵为空。</translation>
    </message>
    <message>
        <source>The matrix of &quot;%1&quot; holds no finite value.</source>
        <translation>“%1”的矩阵中没有有限值。</translation>
    </message>
    <message>
        <source>Every value of the matrix of &quot;%1&quot; is %2: contour lines need values that differ.</source>
        <translation>“%1”的矩阵中每个值都是 %2：等值线需要互不相同的值。</translation>
    </message>
</context>
<context>
    <name>gridparm</name>
    <message>
        <source>A logarithmic normalisation needs values above 0, but the values reach %1.</source>
        <translation>对数归一化需要大于 0 的值，但数据最小达到 %1。</translation>
    </message>
    <message>
        <source>A logarithmic normalisation needs values above 0, but its lower limit (vmin) is %1.</source>
        <translation>对数归一化需要大于 0 的值，但其下限 (vmin) 为 %1。</translation>
    </message>
    <message>
        <source>A power normalisation needs a gamma above 0, but its gamma is %1.</source>
        <translation>幂归一化需要大于 0 的 gamma，但其 gamma 为 %1。</translation>
    </message>
</context>
<context>
    <name>VlmHist2d</name>
    <message>
        <source>The columns &quot;%1&quot; and &quot;%2&quot; differ in length.</source>
        <translation>列“%1”和“%2”的长度不同。</translation>
    </message>
    <message>
        <source>The columns &quot;%1&quot; and &quot;%2&quot; have no pair of values to count.</source>
        <translation>列“%1”和“%2”没有可计数的数值对。</translation>
    </message>
    <message>
        <source>&apos;bins&apos; must hold two numbers of bins</source>
        <translation>“bins”须含两个分箱数</translation>
    </message>
    <message>
        <source>&apos;bins&apos; must hold whole numbers from 1 to 10000</source>
        <translation>“bins”须为 1 到 10000 的整数</translation>
    </message>
    <message>
        <source>&apos;range&apos; must hold two pairs of numbers</source>
        <translation>“range”须含两对数值</translation>
    </message>
    <message>
        <source>&apos;range&apos; must hold two pairs of finite numbers, each low before high</source>
        <translation>“range”须含两对有限数值，每对小值在前、大值在后</translation>
    </message>
    <message>
        <source>&apos;bins&apos; asks for more than 10^8 bins</source>
        <translation>“bins”要求的分箱超过 10^8 个</translation>
    </message>
</context>
<context>
    <name>VlmFrmeHist</name>
    <message>
        <source>The matrix of &quot;%1&quot; holds missing or infinite values: its histograms have no range.</source>
        <translation>“%1”的矩阵含有缺失值或无穷值：其直方图没有范围。</translation>
    </message>
    <message>
        <source>&apos;range&apos; must hold two finite numbers, the lower first</source>
        <translation>“range”须含两个有限数值，小值在前</translation>
    </message>
    <message>
        <source>&apos;bins&apos; must be a whole number from 1 to 10000 (at most 10^8 cells)</source>
        <translation>“bins”须为 1 到 10000 的整数（最多 10^8 个单元格）</translation>
    </message>
</context>
<context>
    <name>VlmKDEPolygons</name>
    <message>
        <source>The column &quot;%1&quot; cannot label its density curve: %2</source>
        <translation>列“%1”不能作为其密度曲线的标签：%2</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; holds missing or infinite values: it has no density.</source>
        <translation>列“%1”含有缺失值或无穷值：没有密度。</translation>
    </message>
    <message>
        <source>The column &quot;%1&quot; has no density: it needs at least two different values.</source>
        <translation>列“%1”没有密度：至少需要两个不同的值。</translation>
    </message>
    <message>
        <source>The values of the column &quot;%1&quot; are spread too far or too little for a density to be worked out.</source>
        <translation>列“%1”的值分布过宽或过窄，无法求出密度。</translation>
    </message>
    <message>
        <source>values</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>密度</translation>
    </message>
</context>
<context>
    <name>VlmStackPg</name>
    <message>
        <source>The column &quot;%1&quot; cannot label its stacked area: %2</source>
        <translation>列“%1”不能作为其堆积面积的标签：%2</translation>
    </message>
</context>
<context>
    <name>VlmPie</name>
    <message>
        <source>The pie options need a percentage format (autopct).</source>
        <translation>饼图选项需要百分比格式（autopct）。</translation>
    </message>
    <message>
        <source>The pie has no wedge to draw.</source>
        <translation>饼图没有可绘制的扇区。</translation>
    </message>
</context>
<context>
    <name>VlmViolin</name>
    <message>
        <source>The column &quot;%1&quot; holds one value only: it has no density to draw as a violin.</source>
        <translation>列“%1”只有一个值：没有可绘制为小提琴图的密度。</translation>
    </message>
    <message>
        <source>The values of the column &quot;%1&quot; are spread too far or too little for a density to be worked out: it cannot be drawn as a violin.</source>
        <translation>列“%1”的值分布过宽或过窄，无法求出密度：不能绘制为小提琴图。</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>VlmBarpatch</name>
    <message>
        <source>Bars at numeric X values need at least two X values to find the bar width.</source>
        <translation>数值 X 上的柱需要至少两个 X 值才能确定柱宽。</translation>
    </message>
    <message>
        <source>Every Y column must have as many values as the X column.</source>
        <translation>每个 Y 列的值数目必须与 X 列相同。</translation>
    </message>
    <message>
        <source>Every error column must have as many values as the X column.</source>
        <translation>每个误差列的值数目必须与 X 列相同。</translation>
    </message>
</context>
<context>
    <name>HistoEditor</name>
    <message>
        <source>The end of the range must be larger than its start.</source>
        <translation>范围的终点必须大于起点。</translation>
    </message>
    <message>
        <source>The number of bins must be at least 1.</source>
        <translation>分箱数至少为 1。</translation>
    </message>
    <message>
        <source>The bins must be a number of bins or one of the rules of the list.</source>
        <translation>分箱必须是分箱数或列表中的规则之一。</translation>
    </message>
</context>
<context>
    <name>LineXYerrEditer</name>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>yError</source>
        <translation>Y 误差</translation>
    </message>
    <message>
        <source>xError</source>
        <translation>X 误差</translation>
    </message>
</context>
<context>
    <name>LinexyerrorEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Applied to all Linexyerror</source>
        <translation>应用到所有误差线</translation>
    </message>
</context>
<context>
    <name>LineyoffsetEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>drawstyle</source>
        <translation>绘制样式</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all Lines</source>
        <translation>应用到所有线条</translation>
    </message>
    <message>
        <source>offset</source>
        <translation>偏移</translation>
    </message>
</context>
<context>
    <name>errorEditerForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>ErrorLine</source>
        <translation>误差线</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>errorMarker</source>
        <translation>误差标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
</context>
<context>
    <name>ScatterEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all scatter</source>
        <translation>应用到所有散点</translation>
    </message>
</context>
<context>
    <name>ellipseEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Applied to all scatter</source>
        <translation>应用到所有散点</translation>
    </message>
    <message>
        <source>n_std</source>
        <translation>标准差倍数</translation>
    </message>
</context>
<context>
    <name>ScatterLabelEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Applied to all labellines</source>
        <translation>应用到所有标签组</translation>
    </message>
</context>
<context>
    <name>HistoEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>legend</source>
        <translation>图例</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>分箱</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>binNum</source>
        <translation>分箱数</translation>
    </message>
    <message>
        <source>Bin Width</source>
        <translation>箱宽</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>gapRatio</source>
        <translation>柱宽比例</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>True</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Hatch</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>HistType</source>
        <translation>直方图类型</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Applied to all hist</source>
        <translation>应用到所有直方图</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Range from</source>
        <translation>范围起点</translation>
    </message>
    <message>
        <source>Range to</source>
        <translation>范围终点</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Face colour</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Edge colour</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Edge width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>Bar width</source>
        <translation>柱宽</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>fd</source>
        <translation>fd</translation>
    </message>
    <message>
        <source>doane</source>
        <translation>doane</translation>
    </message>
    <message>
        <source>scott</source>
        <translation>scott</translation>
    </message>
    <message>
        <source>stone</source>
        <translation>stone</translation>
    </message>
    <message>
        <source>rice</source>
        <translation>rice</translation>
    </message>
    <message>
        <source>sturges</source>
        <translation>sturges</translation>
    </message>
    <message>
        <source>sqrt</source>
        <translation>sqrt</translation>
    </message>
    <message>
        <source>bar</source>
        <translation>柱形</translation>
    </message>
    <message>
        <source>barstacked</source>
        <translation>堆叠柱形</translation>
    </message>
    <message>
        <source>step</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>stepfilled</source>
        <translation>填充阶梯</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>horizontal</source>
        <translation>水平</translation>
    </message>
</context>
<context>
    <name>FormBox</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>boxs</source>
        <translation>箱体</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>caps</source>
        <translation>端线</translation>
    </message>
    <message>
        <source>linecolor</source>
        <translation>线条颜色</translation>
    </message>
    <message>
        <source>means</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>medians</source>
        <translation>中位数</translation>
    </message>
    <message>
        <source>whiskers</source>
        <translation>须线</translation>
    </message>
</context>
<context>
    <name>EventEditer</name>
    <message>
        <source>linestyles</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>lineoffsets</source>
        <translation>行偏移</translation>
    </message>
    <message>
        <source>linelengths</source>
        <translation>行长度</translation>
    </message>
</context>
<context>
    <name>barpatchEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Barwidth</source>
        <translation>柱宽</translation>
    </message>
    <message>
        <source>Hatch</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>barfill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>BarLabel</source>
        <translation>柱标签</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>BarlablFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>BarlablColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>Applied to all hist</source>
        <translation>应用到所有柱</translation>
    </message>
    <message>
        <source>edge</source>
        <translation>边缘</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>%g</source>
        <translation>%g</translation>
    </message>
</context>
<context>
    <name>histfitlineEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>BarPatch     </source>
        <translation>柱形</translation>
    </message>
    <message>
        <source>barLabel</source>
        <translation>柱标签</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Hatch</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>barfill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>lineLabel</source>
        <translation>线标签</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <source>drawstyle</source>
        <translation>绘制样式</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Marker        </source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all hist</source>
        <translation>应用到所有直方图</translation>
    </message>
</context>
<context>
    <name>ScatterhstgEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Scatter</source>
        <translation>散点</translation>
    </message>
    <message>
        <source>legend</source>
        <translation>图例</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>分箱</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>binNum</source>
        <translation>分箱数</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>gapRatio</source>
        <translation>柱宽比例</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>HistType</source>
        <translation>直方图类型</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>True</source>
        <translation>是</translation>
    </message>
    <message>
        <source>Bin Width</source>
        <translation>箱宽</translation>
    </message>
    <message>
        <source>HistX</source>
        <translation>X 直方图</translation>
    </message>
    <message>
        <source>HistY</source>
        <translation>Y 直方图</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>fd</source>
        <translation>fd</translation>
    </message>
    <message>
        <source>doane</source>
        <translation>doane</translation>
    </message>
    <message>
        <source>scott</source>
        <translation>scott</translation>
    </message>
    <message>
        <source>stone</source>
        <translation>stone</translation>
    </message>
    <message>
        <source>rice</source>
        <translation>rice</translation>
    </message>
    <message>
        <source>sturges</source>
        <translation>sturges</translation>
    </message>
    <message>
        <source>sqrt</source>
        <translation>sqrt</translation>
    </message>
    <message>
        <source>bar</source>
        <translation>柱形</translation>
    </message>
    <message>
        <source>barstacked</source>
        <translation>堆叠柱形</translation>
    </message>
    <message>
        <source>step</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>stepfilled</source>
        <translation>填充阶梯</translation>
    </message>
    <message>
        <source>vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>horizontal</source>
        <translation>水平</translation>
    </message>
</context>
<context>
    <name>barEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>BarPatch     </source>
        <translation>柱形</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>linestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Hatch</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>barfill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>BarLabel</source>
        <translation>柱标签</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>BarlablFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>BarlablColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>ErrorLine</source>
        <translation>误差线</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>errorMarker</source>
        <translation>误差标记</translation>
    </message>
    <message>
        <source>style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
    <message>
        <source>Applied to all hist</source>
        <translation>应用到所有直方图</translation>
    </message>
    <message>
        <source>edge</source>
        <translation>边缘</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
</context>
<context>
    <name>TwoAxisEditorForm</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>标题：</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>FaceColor</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;axis aspect&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;坐标轴纵横比&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>on</source>
        <translation>开</translation>
    </message>
    <message>
        <source>off</source>
        <translation>关</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>等比</translation>
    </message>
    <message>
        <source>scaled</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>tight</source>
        <translation>紧凑</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>image</source>
        <translation>图像</translation>
    </message>
    <message>
        <source>square</source>
        <translation>正方</translation>
    </message>
    <message>
        <source>customed</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>Splines:</source>
        <translation>轴脊：</translation>
    </message>
    <message>
        <source>outward</source>
        <translation>向外</translation>
    </message>
    <message>
        <source>data</source>
        <translation>数据</translation>
    </message>
    <message>
        <source>axes</source>
        <translation>坐标轴</translation>
    </message>
    <message>
        <source>LineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>LineColor</source>
        <translation>线条颜色</translation>
    </message>
    <message>
        <source>Legend:</source>
        <translation>图例：</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Frameon</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Grid:</source>
        <translation>网格：</translation>
    </message>
    <message>
        <source>LineStyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>upper right</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>upper left</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>lower left</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>lower right</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>center left</source>
        <translation>左中</translation>
    </message>
    <message>
        <source>center right</source>
        <translation>右中</translation>
    </message>
    <message>
        <source>lower center</source>
        <translation>下中</translation>
    </message>
    <message>
        <source>upper center</source>
        <translation>上中</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>ncol</source>
        <translation>列数</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>Xlabel:</source>
        <translation>X 标签：</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Xlim:</source>
        <translation>X 范围：</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Tick style：</source>
        <translation>刻度样式：</translation>
    </message>
    <message>
        <source>in</source>
        <translation>朝内</translation>
    </message>
    <message>
        <source>out</source>
        <translation>朝外</translation>
    </message>
    <message>
        <source>inout</source>
        <translation>内外</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>xMajorLocator:</source>
        <translation>x 主刻度定位：</translation>
    </message>
    <message>
        <source>numticks</source>
        <translation>刻度数</translation>
    </message>
    <message>
        <source>Multiple base</source>
        <translation>倍数基数</translation>
    </message>
    <message>
        <source>nbins</source>
        <translation>区间数</translation>
    </message>
    <message>
        <source>integer ticks？</source>
        <translation>整数刻度？</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>linthresh</source>
        <translation>线性阈值</translation>
    </message>
    <message>
        <source>xMinorLocator:</source>
        <translation>x 次刻度定位：</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Xticks fmt:</source>
        <translation>X 刻度格式：</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>seq</source>
        <translation>分隔符</translation>
    </message>
    <message>
        <source>vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>decimals</source>
        <translation>小数位</translation>
    </message>
    <message>
        <source>Func</source>
        <translation>函数</translation>
    </message>
    <message>
        <source>prefix</source>
        <translation>前缀</translation>
    </message>
    <message>
        <source>suffix</source>
        <translation>后缀</translation>
    </message>
    <message>
        <source>labelFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>labelColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>LabelRotation</source>
        <translation>标签旋转</translation>
    </message>
    <message>
        <source>Xaxis</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <source>Ylabel:</source>
        <translation>Y 标签：</translation>
    </message>
    <message>
        <source>Ylim:</source>
        <translation>Y 范围：</translation>
    </message>
    <message>
        <source>yMajorLocator:</source>
        <translation>y 主刻度定位：</translation>
    </message>
    <message>
        <source>yMinorLocator:</source>
        <translation>y 次刻度定位：</translation>
    </message>
    <message>
        <source>Yticks fmt:</source>
        <translation>Y 刻度格式：</translation>
    </message>
    <message>
        <source>Yaxis</source>
        <translation>Y 轴</translation>
    </message>
    <message>
        <source>Zlabel:</source>
        <translation>Z 标签：</translation>
    </message>
    <message>
        <source>Zlim:</source>
        <translation>Z 范围：</translation>
    </message>
    <message>
        <source>zMajorLocator:</source>
        <translation>z 主刻度定位：</translation>
    </message>
    <message>
        <source>zMinorLocator:</source>
        <translation>z 次刻度定位：</translation>
    </message>
    <message>
        <source>Zticks fmt:</source>
        <translation>Z 刻度格式：</translation>
    </message>
    <message>
        <source>zaxis</source>
        <translation>Z 轴</translation>
    </message>
    <message>
        <source>Font setting</source>
        <translation>字体设置</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Apply to all axes</source>
        <translation>应用到所有坐标轴</translation>
    </message>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dash_dot</source>
        <translation>点划线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>↓</source>
        <translation>↓</translation>
    </message>
    <message>
        <source>→</source>
        <translation>→</translation>
    </message>
    <message>
        <source>←</source>
        <translation>←</translation>
    </message>
    <message>
        <source>↑</source>
        <translation>↑</translation>
    </message>
    <message>
        <source>↔</source>
        <translation>↔</translation>
    </message>
    <message>
        <source>↕</source>
        <translation>↕</translation>
    </message>
    <message>
        <source>AutoLocator</source>
        <translation>AutoLocator</translation>
    </message>
    <message>
        <source>LinearLocator</source>
        <translation>LinearLocator</translation>
    </message>
    <message>
        <source>MultipleLocator</source>
        <translation>MultipleLocator</translation>
    </message>
    <message>
        <source>MaxNLocator</source>
        <translation>MaxNLocator</translation>
    </message>
    <message>
        <source>LogLocator</source>
        <translation>LogLocator</translation>
    </message>
    <message>
        <source>SymmetricalLogLocator</source>
        <translation>SymmetricalLogLocator</translation>
    </message>
    <message>
        <source>NullLocator</source>
        <translation>NullLocator</translation>
    </message>
    <message>
        <source>StrCategoryLocator</source>
        <translation>StrCategoryLocator</translation>
    </message>
    <message>
        <source>FixedLocator</source>
        <translation>FixedLocator</translation>
    </message>
    <message>
        <source>ScalarFormatter</source>
        <translation>ScalarFormatter</translation>
    </message>
    <message>
        <source>NullFormatter</source>
        <translation>NullFormatter</translation>
    </message>
    <message>
        <source>StrMethodFormatter</source>
        <translation>StrMethodFormatter</translation>
    </message>
    <message>
        <source>EngFormatter</source>
        <translation>EngFormatter</translation>
    </message>
    <message>
        <source>PercentFormatter</source>
        <translation>PercentFormatter</translation>
    </message>
    <message>
        <source>StrCategoryFormatter</source>
        <translation>StrCategoryFormatter</translation>
    </message>
    <message>
        <source>LogFormatter</source>
        <translation>LogFormatter</translation>
    </message>
    <message>
        <source>FuncFormatter</source>
        <translation>FuncFormatter</translation>
    </message>
</context>
<context>
    <name>ConsoleDisplay</name>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source> [… %1 more characters of this line not shown]</source>
        <translation> [… 此行其余 %1 个字符未显示]</translation>
    </message>
</context>
<context>
    <name>ConsoleKernel</name>
    <message>
        <source>column {} holds integers beyond the int64 range, which no column of a table holds: they were taken as float64 numbers, and {} of them are the nearest float64 numbers, not the values given</source>
        <translation>列 {} 含有超出 int64 范围的整数，表格的列无法容纳：这些数值已按 float64 读入，其中 {} 个是最接近的 float64 数值，而非给出的原值</translation>
    </message>
    <message>
        <source>column {} holds unsigned 64-bit integers of 2^63 and more, which no column of a table holds (its integers are int64): they were taken as float64 numbers, and {} of them are the nearest float64 numbers, not the values given</source>
        <translation>列 {} 含有 2^63 及以上的无符号 64 位整数，而表格的列无法容纳（其整数为 int64）：这些数值已按 float64 读入，其中 {} 个是最接近的 float64 数值，而非给出的原值</translation>
    </message>
    <message>
        <source>The console reads no input: give the values in the statement.</source>
        <translation>控制台不读取输入：请在语句中直接给出数值。</translation>
    </message>
    <message>
        <source>{} cannot be loaded in the console: Velmora&apos;s windows run on Qt, and pyplot draws into the console.</source>
        <translation>{} 无法在控制台中加载：Velmora 的窗口运行于 Qt，pyplot 在控制台中绘图。</translation>
    </message>
    <message>
        <source>Python could not be started: %1</source>
        <translation>无法启动 Python：%1</translation>
    </message>
    <message>
        <source>The console needs Python&apos;s %1, which could not be loaded: %2</source>
        <translation>控制台需要 Python 的 %1，但它无法加载：%2</translation>
    </message>
    <message>
        <source>The console could not be set up: %1</source>
        <translation>无法建立控制台：%1</translation>
    </message>
</context>
<context>
    <name>ConsoleWidget</name>
    <message>
        <source>Help: 
For security， the ipython is isolated with main procedure.We create some build in method to make you exchange the data with the main procedure.

build in method:
    1. ld(): list build in method and imports
%1    
Pre-execution import：
    import numpy as np
    import pandas as pd
    import matplotlib.pyplot as plt
    
you could try use &quot;pip install **package&quot; to install other package. If using this, from Source installed Velmora is required. If you installed by .exe, you should have the write Permissions for the Velmora installing folder.
</source>
        <translation>帮助： 
为了安全，ipython 与主程序相互隔离。我们提供了一些内置方法，供您与主程序交换数据。

内置方法：
    1. ld()：列出内置方法和导入
%1    
预先执行的导入：
    import numpy as np
    import pandas as pd
    import matplotlib.pyplot as plt
    
您可以尝试用 &quot;pip install **package&quot; 安装其他包。这需要从源代码安装的 Velmora。如果您通过 .exe 安装，则需要对 Velmora 的安装文件夹有写入权限。
</translation>
    </message>
    <message>
        <source>    2. %1: exchange the data with the main software.
</source>
        <translation>    2. %1：与主程序交换数据。
</translation>
    </message>
</context>
<context>
    <name>SubplotTool</name>
    <message>
        <source>Subplot configuration</source>
        <translation>子图配置</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>wspace</source>
        <translation>水平间距</translation>
    </message>
    <message>
        <source>hspace</source>
        <translation>垂直间距</translation>
    </message>
    <message>
        <source>Tight layout</source>
        <translation>紧凑布局</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>snsdispedit</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>xaxis data</source>
        <translation>x 轴数据</translation>
    </message>
    <message>
        <source>yaxis data</source>
        <translation>y 轴数据</translation>
    </message>
    <message>
        <source>plot kind</source>
        <translation>绘图类型</translation>
    </message>
    <message>
        <source>hue</source>
        <translation>分组色</translation>
    </message>
    <message>
        <source>hue_norm</source>
        <translation>分组色归一化</translation>
    </message>
    <message>
        <source>palette</source>
        <translation>调色板</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>rug</source>
        <translation>地毯线</translation>
    </message>
    <message>
        <source>show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>col</source>
        <translation>列分面</translation>
    </message>
    <message>
        <source>row</source>
        <translation>行分面</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Log scale</source>
        <translation>对数坐标</translation>
    </message>
    <message>
        <source>Hist</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>binNum</source>
        <translation>箱数</translation>
    </message>
    <message>
        <source>Bin Width</source>
        <translation>箱宽</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>state</source>
        <translation>统计量</translation>
    </message>
    <message>
        <source>kde</source>
        <translation>核密度</translation>
    </message>
    <message>
        <source>KDE</source>
        <translation>核密度</translation>
    </message>
    <message>
        <source>multiple</source>
        <translation>多组方式</translation>
    </message>
    <message>
        <source>fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <source>cumulative</source>
        <translation>累积</translation>
    </message>
    <message>
        <source>ECDF</source>
        <translation>经验累积分布</translation>
    </message>
    <message>
        <source>hist</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>ecdf</source>
        <translation>经验累积分布</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>count</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>频率</translation>
    </message>
    <message>
        <source>probability</source>
        <translation>概率</translation>
    </message>
    <message>
        <source>percent</source>
        <translation>百分比</translation>
    </message>
    <message>
        <source>density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>layer</source>
        <translation>叠加</translation>
    </message>
    <message>
        <source>dodge</source>
        <translation>错开</translation>
    </message>
    <message>
        <source>stack</source>
        <translation>堆叠</translation>
    </message>
    <message>
        <source>proportion</source>
        <translation>比例</translation>
    </message>
    <message>
        <source>Displot Editer</source>
        <translation>分布图编辑器</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please Set xdata or ydata at least One!</source>
        <translation>请至少设置 xdata 或 ydata 之一！</translation>
    </message>
</context>
<context>
    <name>snspairedit</name>
    <message>
        <source>PairPlot Editer</source>
        <translation>配对图编辑器</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Vars</source>
        <translation>变量</translation>
    </message>
    <message>
        <source>x_vars</source>
        <translation>x 变量</translation>
    </message>
    <message>
        <source>y_vars</source>
        <translation>y 变量</translation>
    </message>
    <message>
        <source>plot kind</source>
        <translation>绘图类型</translation>
    </message>
    <message>
        <source>hue</source>
        <translation>分组色</translation>
    </message>
    <message>
        <source>diag_kind</source>
        <translation>对角线类型</translation>
    </message>
    <message>
        <source>norm</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>palette</source>
        <translation>调色板</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>facet</source>
        <translation>分面</translation>
    </message>
    <message>
        <source>height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>aspect</source>
        <translation>宽高比</translation>
    </message>
    <message>
        <source>corner</source>
        <translation>仅下三角</translation>
    </message>
    <message>
        <source>drop nan</source>
        <translation>去除缺失值</translation>
    </message>
    <message>
        <source>scatter</source>
        <translation>散点</translation>
    </message>
    <message>
        <source>kde</source>
        <translation>核密度</translation>
    </message>
    <message>
        <source>hist</source>
        <translation>直方图</translation>
    </message>
    <message>
        <source>reg</source>
        <translation>回归</translation>
    </message>
    <message>
        <source>auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
</context>
<context>
    <name>snsviolinedit</name>
    <message>
        <source>ViolinChart Editer</source>
        <translation>小提琴图编辑器</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>xaxis data</source>
        <translation>x 轴数据</translation>
    </message>
    <message>
        <source>yaxis data</source>
        <translation>y 轴数据</translation>
    </message>
    <message>
        <source>hue</source>
        <translation>分组色</translation>
    </message>
    <message>
        <source>BW</source>
        <translation>带宽</translation>
    </message>
    <message>
        <source>cut</source>
        <translation>延伸</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>scale_hue</source>
        <translation>按分组缩放</translation>
    </message>
    <message>
        <source>split</source>
        <translation>拆分</translation>
    </message>
    <message>
        <source>dodge</source>
        <translation>错开</translation>
    </message>
    <message>
        <source>gridsize</source>
        <translation>网格数</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>0.8</source>
        <translation>0.8</translation>
    </message>
    <message>
        <source>inner</source>
        <translation>内部标记</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>palette</source>
        <translation>调色板</translation>
    </message>
    <message>
        <source>saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>scott</source>
        <translation>scott</translation>
    </message>
    <message>
        <source>silverman</source>
        <translation>silverman</translation>
    </message>
    <message>
        <source>area</source>
        <translation>面积</translation>
    </message>
    <message>
        <source>count</source>
        <translation>计数</translation>
    </message>
    <message>
        <source>Alert</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Please Set xdata or ydata at least One!</source>
        <translation>请至少设置 xdata 或 ydata 之一！</translation>
    </message>
</context>
<context>
    <name>ScatterEditor</name>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
</context>
<context>
    <name>velmora::figureeditwidget::ScatterEditor</name>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>fillstyle</source>
        <translation>填充样式</translation>
    </message>
</context>
<context>
    <name>EllipseEditor</name>
    <message>
        <source>Ellipse line width</source>
        <translation>椭圆线宽</translation>
    </message>
    <message>
        <source>Ellipse line style</source>
        <translation>椭圆线型</translation>
    </message>
    <message>
        <source>Ellipse edge colour</source>
        <translation>椭圆边线颜色</translation>
    </message>
    <message>
        <source>Ellipse face colour</source>
        <translation>椭圆填充颜色</translation>
    </message>
    <message>
        <source>Standard deviations</source>
        <translation>标准差倍数</translation>
    </message>
</context>
<context>
    <name>velmora::figureeditwidget::EllipseEditor</name>
    <message>
        <source>Ellipse line width</source>
        <translation>椭圆线宽</translation>
    </message>
    <message>
        <source>Ellipse line style</source>
        <translation>椭圆线型</translation>
    </message>
    <message>
        <source>Ellipse edge colour</source>
        <translation>椭圆边线颜色</translation>
    </message>
    <message>
        <source>Ellipse face colour</source>
        <translation>椭圆填充颜色</translation>
    </message>
    <message>
        <source>Standard deviations</source>
        <translation>标准差倍数</translation>
    </message>
</context>
<context>
    <name>BoxEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Box edge width</source>
        <translation>箱体边框宽度</translation>
    </message>
    <message>
        <source>Box edge colour</source>
        <translation>箱体边框颜色</translation>
    </message>
    <message>
        <source>Box colours</source>
        <translation>箱体颜色</translation>
    </message>
    <message>
        <source>Cap width</source>
        <translation>端线宽度</translation>
    </message>
    <message>
        <source>Cap colour</source>
        <translation>端线颜色</translation>
    </message>
    <message>
        <source>Mean marker</source>
        <translation>均值标记</translation>
    </message>
    <message>
        <source>Mean marker size</source>
        <translation>均值标记大小</translation>
    </message>
    <message>
        <source>Mean edge width</source>
        <translation>均值标记边宽</translation>
    </message>
    <message>
        <source>Mean edge colour</source>
        <translation>均值标记边色</translation>
    </message>
    <message>
        <source>Mean face colour</source>
        <translation>均值标记填充色</translation>
    </message>
    <message>
        <source>Median width</source>
        <translation>中位线宽度</translation>
    </message>
    <message>
        <source>Median colour</source>
        <translation>中位线颜色</translation>
    </message>
    <message>
        <source>Whisker width</source>
        <translation>须线宽度</translation>
    </message>
    <message>
        <source>Whisker colour</source>
        <translation>须线颜色</translation>
    </message>
</context>
<context>
    <name>EventEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Line style</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>Line width</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>Row colours</source>
        <translation>各行颜色</translation>
    </message>
    <message>
        <source>Row offsets</source>
        <translation>各行位置</translation>
    </message>
    <message>
        <source>Row lengths</source>
        <translation>各行长度</translation>
    </message>
</context>
<context>
    <name>ViolinEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Violin colours</source>
        <translation>小提琴颜色</translation>
    </message>
    <message>
        <source>Edge width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>Edge colour</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Whisker line width</source>
        <translation>须线宽度</translation>
    </message>
    <message>
        <source>Whisker line colour</source>
        <translation>须线颜色</translation>
    </message>
    <message>
        <source>Box line width</source>
        <translation>箱线宽度</translation>
    </message>
    <message>
        <source>Box line colour</source>
        <translation>箱线颜色</translation>
    </message>
    <message>
        <source>Median colour</source>
        <translation>中位点颜色</translation>
    </message>
    <message>
        <source>Median size</source>
        <translation>中位点大小</translation>
    </message>
</context>
<context>
    <name>DialogSTFT</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>Scalling</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>nperseg</source>
        <translation>nperseg</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>constant</source>
        <translation>常数</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>False</source>
        <translation>否</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>功率谱</translation>
    </message>
    <message>
        <source>psd</source>
        <translation>功率谱密度</translation>
    </message>
</context>
<context>
    <name>CaclNanopore</name>
    <message>
        <source>MainWindow</source>
        <translation>孔径计算器</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Diameter/nm&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;直径/nm&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Caculate the pore size of solid state nanopore&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;计算固态纳米孔的孔径&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Voltage/mv</source>
        <translation>电压/mV</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Current/nA&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;电流/nA&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Conductivity</source>
        <translation>电导率</translation>
    </message>
    <message>
        <source>Thickness/nm</source>
        <translation>厚度/nm</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;Analyte DIA/nm&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;分析物直径/nm&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:11pt; font-weight:600;&quot;&gt;I/I0&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:11pt; font-weight:600;&quot;&gt;I/I0&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;SimSun&apos;; font-size:18pt; color:#000000;&quot;&gt;15&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;SimSun&apos;; font-size:18pt; color:#000000;&quot;&gt;15&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;0&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;0&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;G=σ[4l/πd&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;2&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;+1/d]&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;-1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;G=σ[4l/πd&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;2&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;+1/d]&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;-1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>velmora::poreestimate_form::CaclNanopore</name>
    <message>
        <source>MainWindow</source>
        <translation>孔径计算器</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Diameter/nm&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;直径/nm&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;Caculate the pore size of solid state nanopore&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;计算固态纳米孔的孔径&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Voltage/mv</source>
        <translation>电压/mV</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Current/nA&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;电流/nA&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Conductivity</source>
        <translation>电导率</translation>
    </message>
    <message>
        <source>Thickness/nm</source>
        <translation>厚度/nm</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;Analyte DIA/nm&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600;&quot;&gt;分析物直径/nm&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:11pt; font-weight:600;&quot;&gt;I/I0&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:11pt; font-weight:600;&quot;&gt;I/I0&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;SimSun&apos;; font-size:18pt; color:#000000;&quot;&gt;15&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-family:&apos;SimSun&apos;; font-size:18pt; color:#000000;&quot;&gt;15&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;0&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Times New Roman&apos;; font-size:15pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p align=&quot;center&quot; style=&quot; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;0&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;G=σ[4l/πd&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;2&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;+1/d]&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;-1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;G=σ[4l/πd&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;2&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic;&quot;&gt;+1/d]&lt;/span&gt;&lt;span style=&quot; font-family:&apos;Calibri&apos;; font-size:20pt; font-style:italic; vertical-align:super;&quot;&gt;-1&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
</context>
<context>
    <name>VlmPsdParam</name>
    <message>
        <source>PSD Setup</source>
        <translation>PSD 设置</translation>
    </message>
    <message>
        <source>Sample Frequency: %1 is not a positive number.</source>
        <translation>采样频率：%1 不是正数。</translation>
    </message>
    <message>
        <source>nfft: %1 is not a positive whole number.</source>
        <translation>nfft：%1 不是正整数。</translation>
    </message>
</context>
<context>
    <name>velmora::vlmpsd::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Sample Frequency</source>
        <translation>采样频率</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>nfft</source>
        <translation>FFT 点数</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>均值</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>sides</source>
        <translation>频谱边</translation>
    </message>
    <message>
        <source>onesided</source>
        <translation>单边</translation>
    </message>
    <message>
        <source>twosided</source>
        <translation>双边</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>Scalling</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>功率谱</translation>
    </message>
</context>
<context>
    <name>velmora::psdparam::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>Scalling</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>nfft</source>
        <translation>FFT 点数</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.csv</source>
        <translation>.csv</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>.xlsx</source>
        <translation>.xlsx</translation>
    </message>
    <message>
        <source>constant</source>
        <translation>常数</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>功率谱</translation>
    </message>
</context>
<context>
    <name>velmora::stftform::DialogSTFT</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>窗函数</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>Scalling</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>nperseg</source>
        <translation>nperseg</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>constant</source>
        <translation>常数</translation>
    </message>
    <message>
        <source>linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>False</source>
        <translation>否</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>功率谱</translation>
    </message>
    <message>
        <source>psd</source>
        <translation>功率谱密度</translation>
    </message>
</context>
<context>
    <name>Dialogrcplot</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>128</source>
        <translation>128</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>512</source>
        <translation>512</translation>
    </message>
    <message>
        <source>1024</source>
        <translation>1024</translation>
    </message>
    <message>
        <source>2048</source>
        <translation>2048</translation>
    </message>
    <message>
        <source>4096</source>
        <translation>4096</translation>
    </message>
</context>
<context>
    <name>velmora::rcchartform::Dialogrcplot</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>128</source>
        <translation>128</translation>
    </message>
    <message>
        <source>256</source>
        <translation>256</translation>
    </message>
    <message>
        <source>512</source>
        <translation>512</translation>
    </message>
    <message>
        <source>1024</source>
        <translation>1024</translation>
    </message>
    <message>
        <source>2048</source>
        <translation>2048</translation>
    </message>
    <message>
        <source>4096</source>
        <translation>4096</translation>
    </message>
</context>
<context>
    <name>Dialog_Superlets</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>ds</source>
        <translation>ds</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>endfs</source>
        <translation>endfs</translation>
    </message>
    <message>
        <source>order_max</source>
        <translation>order_max</translation>
    </message>
    <message>
        <source>order_min</source>
        <translation>order_min</translation>
    </message>
    <message>
        <source>C_1</source>
        <translation>C_1</translation>
    </message>
    <message>
        <source>adaptive</source>
        <translation>自适应</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.csv</source>
        <translation>.csv</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>.xlsx</source>
        <translation>.xlsx</translation>
    </message>
</context>
<context>
    <name>velmora::superletsform::Dialog_Superlets</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Data setup</source>
        <translation>数据设置</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Current Signal</source>
        <translation>当前信号</translation>
    </message>
    <message>
        <source>All Signal</source>
        <translation>全部信号</translation>
    </message>
    <message>
        <source>Completed Signal</source>
        <translation>已完成信号</translation>
    </message>
    <message>
        <source>Marked Signal</source>
        <translation>已标记信号</translation>
    </message>
    <message>
        <source>output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Figure</source>
        <translation>图形</translation>
    </message>
    <message>
        <source>Result Data</source>
        <translation>结果数据</translation>
    </message>
    <message>
        <source>path</source>
        <translation>路径</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>parm setup</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>detrend</source>
        <translation>去趋势</translation>
    </message>
    <message>
        <source>ds</source>
        <translation>ds</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>endfs</source>
        <translation>endfs</translation>
    </message>
    <message>
        <source>order_max</source>
        <translation>order_max</translation>
    </message>
    <message>
        <source>order_min</source>
        <translation>order_min</translation>
    </message>
    <message>
        <source>C_1</source>
        <translation>C_1</translation>
    </message>
    <message>
        <source>adaptive</source>
        <translation>自适应</translation>
    </message>
    <message>
        <source>.mat</source>
        <translation>.mat</translation>
    </message>
    <message>
        <source>.csv</source>
        <translation>.csv</translation>
    </message>
    <message>
        <source>.npy</source>
        <translation>.npy</translation>
    </message>
    <message>
        <source>.xlsx</source>
        <translation>.xlsx</translation>
    </message>
</context>
<context>
    <name>velmora::piechartIniteditor::Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>explode</source>
        <translation>分离</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>autopct</source>
        <translation>百分比格式</translation>
    </message>
    <message>
        <source>%1.1f%%</source>
        <translation>%1.1f%%</translation>
    </message>
    <message>
        <source>pctdistance</source>
        <translation>百分比距离</translation>
    </message>
    <message>
        <source>shadow</source>
        <translation>阴影</translation>
    </message>
    <message>
        <source>normalize</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>labeldistance</source>
        <translation>标签距离</translation>
    </message>
    <message>
        <source>startangle</source>
        <translation>起始角度</translation>
    </message>
    <message>
        <source>radius</source>
        <translation>半径</translation>
    </message>
</context>
<context>
    <name>velmora::polygoneditorv2::Form</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边线宽</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边线颜色</translation>
    </message>
</context>
<context>
    <name>KDEPGForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>eval_points</source>
        <translation>计算点数</translation>
    </message>
    <message>
        <source>method</source>
        <translation>带宽方法</translation>
    </message>
    <message>
        <source>scott</source>
        <translation>scott</translation>
    </message>
    <message>
        <source>silverman</source>
        <translation>silverman</translation>
    </message>
    <message>
        <source>facecolor</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>edgewidth</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>edgecolor</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Labels</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Face colours</source>
        <translation>填充颜色</translation>
    </message>
    <message>
        <source>Edge width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>Edge colours</source>
        <translation>边框颜色</translation>
    </message>
    <message>
        <source>Bandwidth rule</source>
        <translation>带宽规则</translation>
    </message>
    <message>
        <source>Evaluation points</source>
        <translation>计算点数</translation>
    </message>
</context>
<context>
    <name>PolygonEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Polygon</source>
        <translation>多边形</translation>
    </message>
</context>
<context>
    <name>pieEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>wedgescolor</source>
        <translation>扇区颜色</translation>
    </message>
    <message>
        <source>lablefont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>lablecolor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>pctfont</source>
        <translation>百分比字体</translation>
    </message>
    <message>
        <source>pctcolor</source>
        <translation>百分比颜色</translation>
    </message>
    <message>
        <source>Applied to all</source>
        <translation>应用到全部</translation>
    </message>
</context>
<context>
    <name>hist2dedit</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>lg Label</source>
        <translation>图例标签</translation>
    </message>
    <message>
        <source>Color map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Color clim</source>
        <translation>颜色范围</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Color Alpha</source>
        <translation>颜色透明度</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>分箱</translation>
    </message>
    <message>
        <source>Xaxis</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <source>Yaxis</source>
        <translation>Y 轴</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>范围</translation>
    </message>
    <message>
        <source>xMin</source>
        <translation>x 最小</translation>
    </message>
    <message>
        <source>xMax</source>
        <translation>x 最大</translation>
    </message>
    <message>
        <source>yMin</source>
        <translation>y 最小</translation>
    </message>
    <message>
        <source>yMax</source>
        <translation>y 最大</translation>
    </message>
    <message>
        <source>Density</source>
        <translation>密度</translation>
    </message>
    <message>
        <source>True</source>
        <translation>是</translation>
    </message>
    <message>
        <source>BarLocator:</source>
        <translation>色条刻度定位:</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数量</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Bar fmt:</source>
        <translation>色条格式:</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Bar Show</source>
        <translation>色条显示</translation>
    </message>
    <message>
        <source>Bar Label</source>
        <translation>色条标签</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>center</source>
        <translation>中</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Applied to all sckde</source>
        <translation>应用到全部</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>fraction</source>
        <translation>占比</translation>
    </message>
    <message>
        <source>pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>spacing</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>aspect</source>
        <translation>长宽比</translation>
    </message>
</context>
<context>
    <name>PieEditorForm</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Wedge colours</source>
        <translation>扇区颜色</translation>
    </message>
    <message>
        <source>Label font</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>Label colour</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>Percentage font</source>
        <translation>百分比字体</translation>
    </message>
    <message>
        <source>Percentage colour</source>
        <translation>百分比颜色</translation>
    </message>
</context>
<context>
    <name>pcmedit</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>lg Label</source>
        <translation>图例标签</translation>
    </message>
    <message>
        <source>Color map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Color clim</source>
        <translation>颜色范围</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Color Alpha</source>
        <translation>颜色透明度</translation>
    </message>
    <message>
        <source>BarLocator:</source>
        <translation>色条刻度:</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数目</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Bar fmt:</source>
        <translation>色条格式:</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Bar Show</source>
        <translation>色条显示</translation>
    </message>
    <message>
        <source>pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>fraction</source>
        <translation>占比</translation>
    </message>
    <message>
        <source>spacing</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>aspect</source>
        <translation>长宽比</translation>
    </message>
    <message>
        <source>Bar Label</source>
        <translation>色条标签</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>边距</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
</context>
<context>
    <name>qcsedit</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>lg Label</source>
        <translation>图例标签</translation>
    </message>
    <message>
        <source>Color map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Color clim</source>
        <translation>颜色范围</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Color Alpha</source>
        <translation>颜色透明度</translation>
    </message>
    <message>
        <source>BarLocator:</source>
        <translation>色条刻度:</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数目</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Bar fmt:</source>
        <translation>色条格式:</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Bar Show</source>
        <translation>色条显示</translation>
    </message>
    <message>
        <source>pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>fraction</source>
        <translation>占比</translation>
    </message>
    <message>
        <source>spacing</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>aspect</source>
        <translation>长宽比</translation>
    </message>
    <message>
        <source>Bar Label</source>
        <translation>色条标签</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>边距</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Clines:</source>
        <translation>等值线:</translation>
    </message>
    <message>
        <source>clinestyle</source>
        <translation>线型</translation>
    </message>
    <message>
        <source>linewidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>Clabel:</source>
        <translation>等值线标签:</translation>
    </message>
    <message>
        <source>Exist</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>clabelFont</source>
        <translation>标签字体</translation>
    </message>
    <message>
        <source>clabelColor</source>
        <translation>标签颜色</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
</context>
<context>
    <name>sckdeedit</name>
    <message>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Color map</source>
        <translation>颜色映射</translation>
    </message>
    <message>
        <source>Lut</source>
        <translation>色阶</translation>
    </message>
    <message>
        <source>Norm</source>
        <translation>归一化</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Color clim</source>
        <translation>颜色范围</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>Color Alpha</source>
        <translation>颜色透明度</translation>
    </message>
    <message>
        <source>Marker Size</source>
        <translation>标记大小</translation>
    </message>
    <message>
        <source>Markerstyle</source>
        <translation>标记样式</translation>
    </message>
    <message>
        <source>BarLocator:</source>
        <translation>色条刻度:</translation>
    </message>
    <message>
        <source>Pad</source>
        <translation>间距</translation>
    </message>
    <message>
        <source>Base</source>
        <translation>底数</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>数目</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <source>Bar fmt:</source>
        <translation>色条格式:</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Vmax</source>
        <translation>最大值</translation>
    </message>
    <message>
        <source>fmt</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Bar Show</source>
        <translation>色条显示</translation>
    </message>
    <message>
        <source>pos</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>fraction</source>
        <translation>占比</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Applied to all sckde</source>
        <translation>应用到全部密度散点</translation>
    </message>
    <message>
        <source>spacing</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>aspect</source>
        <translation>长宽比</translation>
    </message>
    <message>
        <source>Bar Label</source>
        <translation>色条标签</translation>
    </message>
    <message>
        <source>Loc</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>pad</source>
        <translation>边距</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>center</source>
        <translation>居中</translation>
    </message>
</context>
<context>
    <name>LineOptions</name>
    <message>
        <source>Solid</source>
        <translation>实线</translation>
    </message>
    <message>
        <source>dashed</source>
        <translation>虚线</translation>
    </message>
    <message>
        <source>Dash_dot</source>
        <translation>点划线</translation>
    </message>
    <message>
        <source>Dotted</source>
        <translation>点线</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>steps-mid</source>
        <translation>阶梯（居中）</translation>
    </message>
    <message>
        <source>steps-pre</source>
        <translation>阶梯（前）</translation>
    </message>
    <message>
        <source>steps-post</source>
        <translation>阶梯（后）</translation>
    </message>
    <message>
        <source>steps</source>
        <translation>阶梯</translation>
    </message>
    <message>
        <source>point</source>
        <translation>点</translation>
    </message>
    <message>
        <source>pixel</source>
        <translation>像素</translation>
    </message>
    <message>
        <source>circle</source>
        <translation>圆</translation>
    </message>
    <message>
        <source>triangle_down</source>
        <translation>下三角</translation>
    </message>
    <message>
        <source>triangle_up</source>
        <translation>上三角</translation>
    </message>
    <message>
        <source>triangle_left</source>
        <translation>左三角</translation>
    </message>
    <message>
        <source>triangle_right</source>
        <translation>右三角</translation>
    </message>
    <message>
        <source>tri_down</source>
        <translation>下三叉</translation>
    </message>
    <message>
        <source>tri_up</source>
        <translation>上三叉</translation>
    </message>
    <message>
        <source>tri_left</source>
        <translation>左三叉</translation>
    </message>
    <message>
        <source>tri_right</source>
        <translation>右三叉</translation>
    </message>
    <message>
        <source>octagon</source>
        <translation>八边形</translation>
    </message>
    <message>
        <source>square</source>
        <translation>正方形</translation>
    </message>
    <message>
        <source>pentagon</source>
        <translation>五边形</translation>
    </message>
    <message>
        <source>star</source>
        <translation>星形</translation>
    </message>
    <message>
        <source>hexagon1</source>
        <translation>六边形1</translation>
    </message>
    <message>
        <source>hexagon2</source>
        <translation>六边形2</translation>
    </message>
    <message>
        <source>plus</source>
        <translation>加号</translation>
    </message>
    <message>
        <source>x</source>
        <translation>叉号</translation>
    </message>
    <message>
        <source>diamond</source>
        <translation>菱形</translation>
    </message>
    <message>
        <source>thin_diamond</source>
        <translation>细菱形</translation>
    </message>
    <message>
        <source>vline</source>
        <translation>竖线</translation>
    </message>
    <message>
        <source>hline</source>
        <translation>横线</translation>
    </message>
    <message>
        <source>plus_filled</source>
        <translation>实心加号</translation>
    </message>
    <message>
        <source>x_filled</source>
        <translation>实心叉号</translation>
    </message>
    <message>
        <source>tickleft</source>
        <translation>左刻度</translation>
    </message>
    <message>
        <source>tickright</source>
        <translation>右刻度</translation>
    </message>
    <message>
        <source>tickup</source>
        <translation>上刻度</translation>
    </message>
    <message>
        <source>tickdown</source>
        <translation>下刻度</translation>
    </message>
    <message>
        <source>caretleft</source>
        <translation>左箭头</translation>
    </message>
    <message>
        <source>caretright</source>
        <translation>右箭头</translation>
    </message>
    <message>
        <source>caretup</source>
        <translation>上箭头</translation>
    </message>
    <message>
        <source>caretdown</source>
        <translation>下箭头</translation>
    </message>
    <message>
        <source>caretleftbase</source>
        <translation>左箭头（基点）</translation>
    </message>
    <message>
        <source>caretrightbase</source>
        <translation>右箭头（基点）</translation>
    </message>
    <message>
        <source>caretupbase</source>
        <translation>上箭头（基点）</translation>
    </message>
    <message>
        <source>caretdownbase</source>
        <translation>下箭头（基点）</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>无标记</translation>
    </message>
    <message>
        <source>full</source>
        <translation>实心</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左半</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右半</translation>
    </message>
    <message>
        <source>bottom</source>
        <translation>下半</translation>
    </message>
    <message>
        <source>top</source>
        <translation>上半</translation>
    </message>
    <message>
        <source>none</source>
        <translation>空心</translation>
    </message>
</context>
<context>
    <name>VlmBoxPatch</name>
    <message>
        <source>Values</source>
        <translation>数值</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项目</translation>
    </message>
</context>
<context>
    <name>FigureStore</name>
    <message>
        <source>Image size of %1x%2 pixels is too large for WebP. It must be at most 16383 pixels in each direction.</source>
        <translation>图像尺寸 %1x%2 像素对 WebP 而言过大：每个方向最多 16383 像素。</translation>
    </message>
    <message>
        <source>Image size of %1x%2 pixels is too large. It must be less than 2^16 in each direction.</source>
        <translation>图像尺寸 %1x%2 像素过大：每个方向必须小于 2^16 像素。</translation>
    </message>
    <message>
        <source>Not enough memory for an image of %1x%2 pixels</source>
        <translation>内存不足，无法生成 %1x%2 像素的图像</translation>
    </message>
</context>
<context>
    <name>FigureEngine</name>
    <message>
        <source>There are %1 color bins including extensions, but ncolors = %2; ncolors must equal or exceed the number of bins</source>
        <translation>包括延伸在内共有 %1 个颜色区间，但 ncolors = %2；ncolors 必须大于或等于区间数</translation>
    </message>
    <message>
        <source>You must provide at least 2 boundaries (1 region) but you passed in %1</source>
        <translation>至少需要 2 个边界（1 个区间），但给出的是 %1</translation>
    </message>
    <message>
        <source>boundaries must be monotonically increasing</source>
        <translation>边界必须单调递增</translation>
    </message>
    <message>
        <source>minvalue must be less than or equal to maxvalue</source>
        <translation>最小值必须小于或等于最大值</translation>
    </message>
    <message>
        <source>vmin must be less or equal to vmax</source>
        <translation>vmin 必须小于或等于 vmax</translation>
    </message>
    <message>
        <source>Invalid vmin or vmax</source>
        <translation>vmin 或 vmax 无效</translation>
    </message>
    <message>
        <source>vmin, vcenter, and vmax must be in ascending order</source>
        <translation>vmin、vcenter 和 vmax 必须按升序排列</translation>
    </message>
    <message>
        <source>vmin, vcenter, vmax must increase monotonically</source>
        <translation>vmin、vcenter、vmax 必须单调递增</translation>
    </message>
    <message>
        <source>&apos;linthresh&apos; must be positive</source>
        <translation>'linthresh' 必须为正数</translation>
    </message>
    <message>
        <source>&apos;alpha&apos; must be between 0 and 1, inclusive</source>
        <translation>'alpha' 必须在 0 到 1 之间（含 0 和 1）</translation>
    </message>
    <message>
        <source>RGBA sequence should have length 3 or 4</source>
        <translation>RGBA 序列的长度应为 3 或 4</translation>
    </message>
    <message>
        <source>RGBA values should be within 0-1 range</source>
        <translation>RGBA 值应在 0-1 范围内</translation>
    </message>
    <message>
        <source>Invalid string grayscale value %1. Value must be within 0-1 range</source>
        <translation>无效的灰度字符串值 %1。该值必须在 0-1 范围内</translation>
    </message>
    <message>
        <source>Invalid RGBA argument: %1</source>
        <translation>无效的 RGBA 参数：%1</translation>
    </message>
    <message>
        <source>%1 is not a valid color value.</source>
        <translation>%1 不是有效的颜色值。</translation>
    </message>
    <message>
        <source>the base of %1 must be above 0 and other than 1, not %2</source>
        <translation>%1 的底数必须大于 0 且不等于 1，而不是 %2</translation>
    </message>
    <message>
        <source>the xmax (100%) of PercentFormatter cannot be 0</source>
        <translation>PercentFormatter 的 xmax（100%）不能为 0</translation>
    </message>
    <message>
        <source>StrCategoryFormatter labels the categories of a text axis, and a colour bar has none</source>
        <translation>StrCategoryFormatter 用于标注文本轴的类别，而色条没有类别</translation>
    </message>
    <message>
        <source>the colour bar must leave room for the axes (0 &lt; fraction, 0 &lt;= pad, fraction + pad &lt; 1, 0 &lt; aspect &lt;= 1000)</source>
        <translation>色条必须为坐标轴留出空间（0 &lt; fraction，0 &lt;= pad，fraction + pad &lt; 1，0 &lt; aspect &lt;= 1000）</translation>
    </message>
    <message>
        <source>the tick label format %1 cannot label a number: %2</source>
        <translation>刻度标签格式 %1 无法标注数字：%2</translation>
    </message>
</context>
<context>
    <name>VlmPattern</name>
    <message>
        <source>%1: &apos;plotparm&apos; is no record: %2</source>
        <translation>%1：'plotparm' 不是记录：%2</translation>
    </message>
    <message>
        <source>%1: the stored settings cannot be drawn</source>
        <translation>%1：无法按存储的设置绘制</translation>
    </message>
</context>
</TS>
