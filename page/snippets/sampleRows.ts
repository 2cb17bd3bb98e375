// The built-in sample phrases, written as phrase-table rows. Rows 35 and 36 are meant to be
// rejected and row 37 repeats row 1; the rest exercise long texts, long titles, messy spacing,
// special characters, emoji, odd placeholder names and links.
import type { SheetRecord } from "../import";

type Row = [
  title: string,
  stage: string,
  product: string,
  english: string,
  chinese: string,
  usageNote?: string,
  inputs?: string,
];

const companyIntro =
  "Dear [Name],\n\n" +
  "Thank you for your inquiry on Alibaba. This is [Sender] from [Company], a manufacturer of " +
  "eyelash extensions, wigs, hair bundles and beauty tools since 2012. We run our own factory " +
  "with 200 skilled workers and a quality check on every batch.\n\n" +
  "What we can offer:\n" +
  "1. Private label and custom packaging with your own logo, with low minimum order quantities.\n" +
  "2. Fast production: most orders leave our factory within 7 to 15 working days.\n" +
  "3. Door-to-door shipping by DHL, FedEx, UPS or sea freight, with tracking all the way.\n\n" +
  "You can browse our full catalog here: [Catalog Link]\n\n" +
  "If you tell me which products, lengths and quantities you are interested in, I will prepare " +
  "a quotation and suggest samples that fit your market. Feel free to call or message me on " +
  "WhatsApp at [Phone] at any time.\n\n" +
  "Looking forward to working with you!\n[Sender]";

const companyIntroZh =
  "[Name] 您好：\n\n" +
  "感谢您在阿里巴巴上的询盘。我是 [Company] 的 [Sender]，我们从 2012 年起生产睫毛、假发、发束和美容工具，" +
  "自有工厂，200 多名熟练工人，每批货都经过质检。\n\n" +
  "我们可以提供：\n" +
  "1. 贴牌和定制包装，可印您的 Logo，起订量低。\n" +
  "2. 生产快：大部分订单 7 到 15 个工作日出厂。\n" +
  "3. DHL、FedEx、UPS 或海运门到门，全程可追踪。\n\n" +
  "完整目录请看：[Catalog Link]\n\n" +
  "告诉我您感兴趣的产品、长度和数量，我会准备报价并推荐适合您市场的样品。" +
  "随时可以打电话或在 WhatsApp 上联系我：[Phone]。\n\n" +
  "期待与您合作！\n[Sender]";

const rows: readonly Row[] = [
  [
    "首次问候｜自我介绍",
    "询盘接待",
    "通用",
    "Hi [Name], thanks for reaching out to [Company]! How can I help you today?",
    "你好 [Name]，感谢联系 [Company]！今天有什么可以帮您？",
  ],
  [
    "询问需求｜睫毛需求确认",
    "询盘接待",
    "睫毛",
    "To recommend the right lashes, could you tell me:\n1. Which length do you need? [Length]\n2. Which curl? [Curl]\n3. Do you sell under your own brand? [Brand]\n4. Which country will you sell in? [Country]\n5. About how many trays per month?",
    "为了推荐合适的睫毛，请告诉我：\n1. 需要什么长度？[Length]\n2. 什么卷度？[Curl]\n3. 是否用自己的品牌？[Brand]\n4. 在哪个国家销售？[Country]\n5. 每月大约多少盘？",
    "先问清楚再报价，不要一上来就发价格表",
  ],
  [
    "询问需求｜假发规格确认",
    "询盘接待",
    "假发/发束",
    "Could you confirm the details of the wigs you need?\n- Length: [Length]\n- Quantity: [Quantity]\n- Hair type and color\n- Lace size",
    "请确认您需要的假发规格：\n- 长度：[Length]\n- 数量：[Quantity]\n- 发质和颜色\n- 蕾丝尺寸",
  ],
  [
    "非目标客户｜礼貌婉拒",
    "询盘接待",
    "通用",
    "Thank you for your interest. I'm sorry, but this request is outside what we offer, so we are not the right supplier for it. Wishing you success with your project!",
    "感谢您的关注。很抱歉，这个需求不在我们的业务范围内，我们不是合适的供应商。祝您的项目顺利！",
  ],
  [
    "阿里巴巴站内信｜完整公司介绍",
    "询盘接待",
    "平台",
    companyIntro,
    companyIntroZh,
    "长文本，用来测试展开和滚动",
  ],
  [
    "首次问候｜二次问候",
    "询盘接待",
    "通用",
    "Hello again [Name]! Just checking whether you had a chance to look at the catalog I sent earlier.",
    "[Name] 你好！想确认下您是否看过我之前发的目录。",
  ],
  [
    "样品政策｜说明样品费",
    "产品样品",
    "睫毛",
    "Samples cost [Sample Fee] plus shipping. We refund the sample fee once your first order reaches [MOQ] trays.",
    "样品费为 [Sample Fee]，运费另计。首单达到 [MOQ] 盘时，我们退还样品费。",
    "样品费金额和起订量需要先和老板核实",
    "样品费, 运费, 退款条件",
  ],
  [
    "样品寄出｜发送运单号",
    "产品样品",
    "物流/清关",
    "Hi [Name], your samples were shipped today by [Courier]. Tracking number: [Tracking No]. [Name], please let me know when they arrive!",
    "[Name] 你好，样品今天已通过 [Courier] 寄出，运单号：[Tracking No]。[Name]，收到后请告诉我！",
  ],
  [
    "样品反馈｜收到样品后跟进",
    "产品样品",
    "睫毛",
    "Hi [Name], have you received the samples? How do you like the softness and the curl? Your feedback helps us prepare your order.",
    "[Name] 你好，样品收到了吗？柔软度和卷度您觉得怎么样？您的反馈能帮我们准备订单。",
  ],
  [
    "镊子规格｜发送规格参数",
    "产品样品",
    "镊子",
    'Tweezer specifications:\n- Length: 120 mm\n- Tip: <0.1 mm> fine point\n- Material: stainless steel "Japan" grade\n- Heat treated at 1050°C\n- MOQ: [MOQ] pcs',
    "镊子规格：\n- 长度：120 mm\n- 尖端：<0.1 mm> 细尖\n- 材质：“日本”级不锈钢\n- 1050°C 热处理\n- 起订量：[MOQ] 支",
    "特殊字符测试：< > & \" '",
  ],
  [
    "成分说明｜洗发水成分",
    "产品样品",
    "洗发水",
    "Our shampoo is sulfate-free 🌿 — made with argan oil, aloe vera and keratin. Gentle for daily use 💧 and safe for extensions ✨",
    "我们的洗发水不含硫酸盐 🌿 — 含摩洛哥坚果油、芦荟和角蛋白。温和，适合每天使用 💧，接发也可以用 ✨",
  ],
  [
    "阶梯报价｜发送价格档位",
    "报价成交",
    "睫毛",
    "Here are our price tiers for [Product]:\n- 100–499 trays: $[Price1] per tray\n- 500–999 trays: $[Price2] per tray\n- 1000+ trays: $[Price3] per tray\nPrices are FOB [Port]; production takes [Days] days.",
    "[Product] 的价格档位：\n- 100–499 盘：每盘 $[Price1]\n- 500–999 盘：每盘 $[Price2]\n- 1000 盘以上：每盘 $[Price3]\n价格为 [Port] 离岸价，生产需要 [Days] 天。",
    "发送前核实最新金额",
    "价格, 币种",
  ],
  [
    "付款方式｜说明付款与账户",
    "报价成交",
    "通用",
    "We accept bank transfer (T/T), PayPal and Alibaba Trade Assurance. Bank details: [Bank Account]. Please send us the payment slip after the transfer.",
    "我们接受银行电汇（T/T）、PayPal 和阿里巴巴信保。银行账户：[Bank Account]。转账后请把付款凭证发给我们。",
    "账户信息必须核实后再发",
  ],
  [
    "催付款｜礼貌催款",
    "报价成交",
    "通用",
    "Hi [Name], a friendly reminder that the payment of [Amount] for order [Order #] is still open. Once it arrives we will start production right away.",
    "[Name] 你好，温馨提醒：订单 [Order #] 的 [Amount] 货款还未支付。收到后我们马上安排生产。",
    "金额核实后再发",
    "金额",
  ],
  [
    "订单确认｜确认订单明细",
    "报价成交",
    "假发/发束",
    "Hi [Name], please confirm your order:\nOrder: [Order #]\nProduct: [Product]\nQuantity: [Quantity]\nUnit price: [Unit Price]\nTotal: [Total]\nLead time: [Days] days\nShipping: [Courier] to [Country]",
    "[Name] 你好，请确认订单：\n订单号：[Order #]\n产品：[Product]\n数量：[Quantity]\n单价：[Unit Price]\n总价：[Total]\n交期：[Days] 天\n运输：[Courier] 寄往 [Country]",
  ],
  [
    "客户还价｜保持底价",
    "报价成交",
    "通用",
    "I understand you are comparing prices. This is already our best price for this quality; lowering it would mean cheaper materials, which we don't want to offer you.",
    "理解您在比价。这已经是这个品质的最低价了；再降价就得换便宜的材料，我们不想这样对您。",
  ],
  [
    "定制包装｜Logo 包装流程",
    "定制生产",
    "包装/Logo",
    "For custom packaging we need:\n1. Your logo as a vector file (AI or PDF)\n2. The box style and colors\n3. The quantity of boxes\n4. Your approval of the design draft",
    "定制包装需要：\n1. 矢量格式的 Logo（AI 或 PDF）\n2. 盒子款式和颜色\n3. 盒子数量\n4. 确认设计稿",
  ],
  [
    "生产周期｜告知交期",
    "定制生产",
    "通用",
    "Production takes about [Days] working days after the payment and the design are confirmed.",
    "货款和设计确认后，生产大约需要 [Days] 个工作日。",
  ],
  [
    "打样确认｜确认样品修改",
    "定制生产",
    "包装/Logo",
    "We have updated the sample as you asked. Please check the photos and confirm the changes, so we can start mass production.",
    "样品已按您的要求修改。请看照片并确认修改内容，我们就可以开始大货生产。",
  ],
  [
    "老客户回访｜回访复购",
    "跟进",
    "通用",
    "Hi [客户名], it's been a while since your last order. How are the products selling? We have some new styles you might like.",
    "[客户名] 你好，距离上次下单有一段时间了。产品卖得怎么样？我们有一些新款您可能会喜欢。",
  ],
  [
    "节日问候｜圣诞祝福",
    "客户跟进",
    "通用",
    "Merry Christmas, [Name]! 🎄 Our office is closed from [Start Date] to [End Date]. Wishing you a wonderful holiday season! 🎁",
    "圣诞快乐，[Name]！🎄 我们 [Start Date] 到 [End Date] 放假。祝您节日愉快！🎁",
  ],
  [
    "三天未回复｜轻推一下",
    "客户跟进",
    "通用",
    "Hi [Name], just following up on my last message. Any questions I can help with?",
    "[Name] 你好，跟进一下我上一条消息，有什么问题我可以帮忙吗？",
  ],
  [
    "新品推送｜发新品目录",
    "客户跟进",
    "睫毛",
    "Our new lash collection is out! See the catalog here: https://example.com/catalog?ref=[Ref]",
    "新款睫毛上线了！目录在这里：https://example.com/catalog?ref=[Ref]",
  ],
  [
    "发货通知｜发货并附单号",
    "物流清关",
    "物流/清关",
    "Good news: order [Order #] has shipped by [Courier]! Track it here: https://www.example-courier.com/track?no=[Tracking No]",
    "好消息：订单 [Order #] 已通过 [Courier] 发货！在这里查询物流：https://www.example-courier.com/track?no=[Tracking No]",
  ],
  [
    "清关资料｜需要的清关文件",
    "物流清关",
    "物流/清关",
    "For customs clearance in [Country] we will provide:\n- Commercial invoice\n- Packing list\n- Bill of lading or airway bill\n- Certificate of origin on request",
    "[Country] 清关我们会提供：\n- 商业发票\n- 装箱单\n- 提单或空运单\n- 如需要，原产地证",
  ],
  [
    "运费说明｜说明运费方案",
    "物流清关",
    "物流/清关",
    "Shipping to [Country] costs [Shipping Cost] by [Courier] and takes about [Days] days door to door.",
    "寄往 [Country] 的运费为 [Shipping Cost]，走 [Courier]，门到门大约 [Days] 天。",
    "运费需要先核实再发",
    "运费, 时效",
  ],
  [
    "延误致歉｜物流延误说明",
    "物流清关",
    "通用",
    "We're sorry your parcel is late. Customs in [Country] are busier than usual; we are following up with the carrier every day and will update you as soon as it moves.",
    "很抱歉包裹延误了。[Country] 海关比平时忙，我们每天都在跟进承运商，一有进展马上告诉您。",
  ],
  [
    "货物破损｜要求提供照片",
    "售后争议",
    "通用",
    "We're sorry some items arrived damaged. Could you send us photos of the outer box and the damaged items? We will solve it for you quickly.",
    "很抱歉部分货物到货时破损了。能否发一下外箱和破损产品的照片？我们会尽快为您处理。",
  ],
  [
    "退款说明｜确认退款金额",
    "售后争议",
    "通用",
    "We have agreed to refund [Amount]. It will be sent back by [Payment Method] within 3 working days.",
    "我们同意退款 [Amount]，将在 3 个工作日内通过 [Payment Method] 退回。",
    "退款金额核实后再发",
    "金额",
  ],
  [
    "差评处理｜安抚差评客户",
    "售后争议",
    "平台",
    "We're truly sorry about your experience. Your satisfaction matters to us; please tell us what went wrong and we will make it right.",
    "非常抱歉给您带来不好的体验。您的满意对我们很重要，请告诉我们哪里出了问题，我们一定会处理好。",
  ],
  [
    "纠纷升级｜平台纠纷回应",
    "售后争议",
    "平台",
    "Regarding the dispute on order [Order #]: we have sent our shipping records and photos to the platform, and we are still happy to find a solution with you directly.",
    "关于订单 [Order #] 的纠纷：我们已把发货记录和照片提交给平台，也仍然愿意直接和您协商解决。",
  ],
  [
    "需要整理的文本｜凌乱格式测试",
    "询盘接待",
    "通用",
    "Hi  [Name] ,thanks for  your message !  \n\n\n\n\nWe  can  send the  price list today .  \nBest regards ,[Sender]   ",
    "你好  [Name] ，谢谢  你的消息 ！  \n\n\n\n\n今天  可以  发价格表 。  \n祝好 ，[Sender]   ",
    "用来测试 AI 整理",
  ],
  [
    "这是一个特别特别长的具体场景名称，用来测试客户列表里标题太长时到底能不能正常地截断显示｜长标题测试",
    "客户跟进",
    "通用",
    "Title overflow test message for [Name].",
    "标题过长测试。",
  ],
  [
    "带特殊变量｜变量带空格和符号",
    "物流清关",
    "物流/清关",
    "Dear [Customer Name], invoice [INV-2024/001] for order [Order #12] was sent to [E-mail]. For questions call [Tel (WhatsApp)].",
    "[Customer Name] 您好，订单 [Order #12] 的发票 [INV-2024/001] 已发送到 [E-mail]。如有问题请拨打 [Tel (WhatsApp)]。",
  ],
  ["缺少英文｜空内容测试", "询盘接待", "通用", "", "这一行英文为空，应该被拒绝"],
  [
    "阶段错误｜非法目录测试",
    "未知阶段",
    "通用",
    "This row has an unknown stage.",
    "这一行沟通阶段不在标准目录里，应该被拒绝",
  ],
  [
    "首次问候｜自我介绍",
    "询盘接待",
    "通用",
    "Hi [Name], thanks for reaching out to [Company]! How can I help you today?",
    "你好 [Name]，感谢联系 [Company]！今天有什么可以帮您？",
  ],
];

function record([
  title,
  stage,
  product,
  english,
  chinese,
  usageNote = "",
  inputs = "",
]: Row): SheetRecord {
  const [scene = "", action = ""] = title.split("｜");
  return {
    标题: title,
    沟通阶段: stage,
    具体场景: scene,
    核心动作: action,
    "产品/业务": product,
    英文即时消息: english,
    中文对照: chinese,
    使用备注: usageNote,
    可替换变量: inputs,
  };
}

export const sampleRows: readonly SheetRecord[] = rows.map(record);
