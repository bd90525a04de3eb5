import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import sys
# Everything where its value puts it: snapping would move ticks and caps by up to a pixel.
plt.rcParams["path.snap"] = False
def chart(name, means, sds, top):
    fig=plt.figure(figsize=(5,4),dpi=100)
    # Tick marks are drawn centred on whole pixels whatever else is: values
    # at a hair below a pixel centre keep them where their values are.
    ax=fig.add_axes([62.5/500,44.51/400,387/500,312/400])
    ax.bar([1,2,3],means,width=0.6,color="#1f77b4",yerr=sds,capsize=6,ecolor="black",snap=False)
    ax.set_xticks([1,2,3]); ax.set_xticklabels(["Control","Drug A","Drug B"])
    ax.set_ylim(0,top); ax.set_ylabel("Response")
    fig.canvas.draw()
    H=fig.canvas.get_width_height()[1]
    def px(x,y):
        X,Y=ax.transData.transform((x,y)); return (X-0.5, H-Y-0.5)
    print(name, "origin", px(1,0), "ypoint", px(1,top))
    for i,(m,s) in enumerate(zip(means,sds)):
        print(name, "bar", px(i+1,m), "low", px(i+1,m-s)[1], "high", px(i+1,m+s)[1])
    fig.savefig(name)
chart("groups_a.png",[4.2,6.8,5.1],[0.6,0.9,0.7],8)
chart("groups_b.png",[7.35,3.9,9.6],[1.1,0.55,1.45],12)
